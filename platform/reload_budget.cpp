/*
 * Keeps the times of granted reloads, oldest first, and grants another while fewer than allowed_
 * lie within the window.
 */
#include "platform/reload_budget.h"

namespace zarvel {

bool ended_on_settings(Clock::TimePoint now, bool refused_now, std::optional<Clock::TimePoint> last_refusal) {
  return refused_now || (last_refusal && now - *last_refusal <= kSettingsBlame);
}

bool ReloadBudget::take(Clock::TimePoint now, bool on_settings) {
  if (on_settings) return true;
  while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
  // A refusal is not recorded, so asking again while over budget does not lengthen the wait.
  if (recent_.size() >= allowed_) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace zarvel
