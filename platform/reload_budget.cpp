#include "platform/reload_budget.h"

namespace zarvel {

bool ReloadBudget::take(Clock::TimePoint now) {
  while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
  if (recent_.size() >= allowed_) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace zarvel
