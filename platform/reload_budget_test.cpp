#include "platform/reload_budget.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, allows_three_reloads_in_any_minute) {
  ReloadBudget budget;
  const Clock::TimePoint t0{};
  struct Step {
    Clock::Duration at;
    bool allowed;
  } steps[] = {
      {0s, true},  {1s, true},  {2s, true},
      {59s, false},               // a fourth within the minute of the first
      {60s, true},                // the first has left the window
      {61s, true},  {61500ms, false},
      {10min, true},              // a page that stayed up long is reloaded again
  };
  for (const Step& s : steps) {
    EXPECT_EQ(budget.take(t0 + s.at), s.allowed) << std::chrono::duration<double>(s.at).count() << " s";
  }
}

TEST(ReloadBudget, ends_on_the_desktops_settings_are_not_counted) {
  ReloadBudget budget;
  const Clock::TimePoint t0{};
  struct Step {
    Clock::Duration at;
    bool on_settings;
    bool allowed;
  } steps[] = {
      {0s, true, true}, {1s, true, true}, {2s, true, true}, {3s, true, true},  // four in a row, none counted
      {4s, false, true}, {5s, false, true}, {6s, false, true},                 // the page's own three
      {7s, false, false},
      {8s, true, true},  // past the budget, an end on the settings still reloads
  };
  for (const Step& s : steps) {
    EXPECT_EQ(budget.take(t0 + s.at, s.on_settings), s.allowed) << std::chrono::duration<double>(s.at).count() << " s";
  }
}

TEST(ReloadBudget, an_end_is_on_the_settings_while_they_are_refused_or_just_after) {
  const Clock::TimePoint t0{};
  struct Case {
    bool refused_now;
    std::optional<Clock::Duration> refusal_ago;
    bool on_settings;
  } cases[] = {
      {true, std::nullopt, true},  {false, std::nullopt, false}, {false, 0s, true},
      {false, 5s, true},           {false, 5001ms, false},       {true, 1h, true},
  };
  for (const Case& c : cases) {
    const Clock::TimePoint now = t0 + 2h;
    std::optional<Clock::TimePoint> last;
    if (c.refusal_ago) last = now - *c.refusal_ago;
    EXPECT_EQ(ended_on_settings(now, c.refused_now, last), c.on_settings)
        << c.refused_now << " " << (c.refusal_ago ? std::chrono::duration<double>(*c.refusal_ago).count() : -1);
  }
}

}  // namespace
}  // namespace zarvel
