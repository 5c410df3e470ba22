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

}  // namespace
}  // namespace zarvel
