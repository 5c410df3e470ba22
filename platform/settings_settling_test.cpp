/*
 * Feeds SettingsSettling a list of refusal times and checks the last one and the wait that follows
 * it, from no refusal at all to floods before and after a lone one.
 */
#include "platform/settings_settling.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// Refusals at the given times after t0, and how long after the last one the
// settings count as settled.
TEST(SettingsSettling, a_flood_of_refusals_asks_for_longer_than_a_lone_one) {
  // Refusals at 0, 1 and 2 s span exactly kFloodSpan and still count as a flood, since the limit
  // is inclusive; 2001 ms misses it. Only the newest three matter, so the lone one a minute after
  // a flood waits 500 ms.
  struct Case {
    const char* what;
    std::vector<Clock::Duration> refusals;
    Clock::Duration settled_after_last;
  } cases[] = {
      {"one refusal", {0s}, 500ms},
      {"two close together", {0s, 10ms}, 500ms},
      {"three within the flood's span", {0s, 1s, 2s}, 3s},
      {"three a hundredth of a second apart", {0s, 10ms, 20ms}, 3s},
      {"three spread wider than the span", {0s, 1s, 2001ms}, 500ms},
      {"a flood, then a lone one long after", {0s, 10ms, 20ms, 1min}, 500ms},
      {"a lone one, then a flood", {0s, 1min, 1min + 10ms, 1min + 20ms}, 3s},
  };
  const Clock::TimePoint t0{};
  for (const Case& c : cases) {
    SettingsSettling settling;
    for (Clock::Duration at : c.refusals) settling.refused(t0 + at);
    ASSERT_TRUE(settling.settled_at()) << c.what;
    EXPECT_EQ(*settling.settled_at() - *settling.last_refusal(), c.settled_after_last) << c.what;
    EXPECT_EQ(*settling.last_refusal(), t0 + c.refusals.back()) << c.what;
  }
}

TEST(SettingsSettling, settings_never_refused_are_settled_at_once) {
  SettingsSettling settling;
  EXPECT_FALSE(settling.settled_at());
  EXPECT_FALSE(settling.last_refusal());
}

}  // namespace
}  // namespace zarvel
