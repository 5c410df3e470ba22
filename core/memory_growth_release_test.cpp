/*
 * Drives the release gate with scripted sizes instead of real memory and records which spells
 * released.
 */
#include "core/memory_growth_release.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zarvel {
namespace {

constexpr size_t MiB = size_t(1) << 20;

// Sizes in MiB read one after another: the start, then at each spell's end
// (and once more after each release); the spells whose end released.
struct Case {
  std::string what;
  std::vector<size_t> readings;
  std::vector<int> released_at;
};

// The constructor takes the first reading, each spell one more, and a release another, so the
// script's length decides how many spells run.
std::vector<int> spells_that_release(std::vector<size_t> readings) {
  std::deque<size_t> left(readings.begin(), readings.end());
  auto next = [&] {
    // A release on the last reading still reads once more; the empty script then answers 0,
    // meaning unknown.
    size_t v = left.empty() ? 0 : left.front();
    if (!left.empty()) left.pop_front();
    return v * MiB;
  };
  int spell = 0;
  std::vector<int> released;
  MemoryGrowthRelease gate(next, [&] { released.push_back(spell); }, 16 * MiB);
  while (!left.empty()) {
    ++spell;
    gate.at_spell_end();
  }
  return released;
}

TEST(MemoryGrowthRelease, releases_only_after_growth_of_a_step) {
  // In the burst case spell 1 reads 400 against 100, releases and reads 110. Spell 2 is 10 above
  // that, and spell 3 at 126 is exactly 16 above, so it releases.
  const Case cases[] = {
      {"small spells at rest never release", {100, 100, 101, 103, 101, 108, 115}, {}},
      {"one step above the start releases", {100, 104, 116}, {2}},
      {"just under a step does not", {100, 115, 115}, {}},
      {"a burst releases once, then counts from the size after it", {100, 400, 110, 120, 126}, {1, 3}},
      {"growth counts from the lowest size seen", {100, 90, 105, 106}, {3}},
      {"an unknown size releases nothing", {100, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spells_that_release(c.readings), c.released_at) << c.what;
  }
}

}  // namespace
}  // namespace zarvel
