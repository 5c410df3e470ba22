/*
 * Keeps the last three refusals in a ring and works out from them when the settings count as
 * settled.
 */
#include "platform/settings_settling.h"

namespace zarvel {

void SettingsSettling::refused(Clock::TimePoint at) {
  recent_[next_] = at;
  next_ = (next_ + 1) % recent_.size();
  if (count_ < recent_.size()) ++count_;
}

std::optional<Clock::TimePoint> SettingsSettling::last_refusal() const {
  if (count_ == 0) return std::nullopt;
  // The size is added first because next_ is unsigned: at 0 the newest is in slot (0 + 3 - 1) % 3
  // = 2.
  return recent_[(next_ + recent_.size() - 1) % recent_.size()];
}

std::optional<Clock::TimePoint> SettingsSettling::settled_at() const {
  const std::optional<Clock::TimePoint> last = last_refusal();
  if (!last) return std::nullopt;
  // With the ring full, next_ holds the oldest of the last kFloodRefusals.
  const bool flood = count_ == recent_.size() && *last - recent_[next_] <= kFloodSpan;
  return *last + (flood ? Clock::Duration(kSettleAfterFlood) : Clock::Duration(kSettleAfterRefusal));
}

}  // namespace zarvel
