#include "platform/refusal_bursts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// A step: a refusal (`why` set) or the window's timer, at `at`; and the
// line it gives, as "why" for one told at once or "N: why" for a summary.
struct Step {
  Clock::Duration at;
  const char* why;
  const char* told;
};

std::string told(const std::optional<RefusalReport>& r) {
  if (!r) return "";
  return r->more ? std::to_string(r->more) + ": " + r->why : r->why;
}

void run(const std::vector<Step>& steps) {
  RefusalBursts bursts;
  const Clock::TimePoint t0{};
  for (const Step& s : steps) {
    const std::string line = s.why ? told(bursts.refused(t0 + s.at, s.why)) : told(bursts.window_ended(t0 + s.at));
    EXPECT_EQ(line, s.told) << std::chrono::duration<double>(s.at).count() << " s";
  }
}

TEST(RefusalBursts, the_first_is_told_at_once_and_the_rest_once_a_window) {
  run({
      {0s, "a", "a"},
      {1s, "b", ""},
      {9s, "c", ""},
      {9999ms, nullptr, ""},   // the window still open
      {10s, nullptr, "2: c"},  // its end, with the last reason
      {15s, "d", ""},          // counted in the next window
      {20s, nullptr, "1: d"},
      {30s, nullptr, ""},      // a window without refusals ends the burst
      {31s, "e", "e"},         // the next is told at once
      {41s, nullptr, ""},
  });
}

TEST(RefusalBursts, two_thousand_a_second_give_one_line_a_window) {
  RefusalBursts bursts;
  const Clock::TimePoint t0{};
  std::vector<std::string> lines;
  for (Clock::Duration at = 0s; at < 60s; at += 500us) {
    if (auto r = bursts.refused(t0 + at, "0")) lines.push_back(told(r));
    if (bursts.window_end() && *bursts.window_end() <= t0 + at) lines.push_back(told(bursts.window_ended(t0 + at)));
  }
  const std::vector<std::string> want = {"0", "20000: 0", "20000: 0", "20000: 0", "20000: 0", "20000: 0"};
  EXPECT_EQ(lines, want);
}

TEST(RefusalBursts, a_late_timer_starts_the_next_window_when_it_runs) {
  run({
      {0s, "a", "a"},
      {5s, "b", ""},
      {12s, "c", ""},          // after the end, before its timer: told with that window
      {25s, nullptr, "2: c"},  // the timer 15 s late
      {34s, "d", ""},          // the next window runs from 25 s to 35 s
      {35s, nullptr, "1: d"},
  });
}

}  // namespace
}  // namespace zarvel
