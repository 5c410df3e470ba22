#include "platform/refusal_bursts.h"

#include <utility>

namespace zarvel {

std::optional<RefusalReport> RefusalBursts::refused(Clock::TimePoint now, std::string why) {
  // One that comes after the window's end, its timer not yet run, is told
  // with that window: the timer is what ends it.
  if (end_) {
    counted_.why = std::move(why);
    ++counted_.more;
    return std::nullopt;
  }
  end_ = now + window_;
  return RefusalReport{std::move(why), 0};
}

std::optional<Clock::TimePoint> RefusalBursts::window_end() const { return end_; }

std::optional<RefusalReport> RefusalBursts::window_ended(Clock::TimePoint now) {
  if (!end_ || now < *end_) return std::nullopt;
  if (counted_.more == 0) {
    end_.reset();
    return std::nullopt;
  }
  // The next window starts where this one ended, or now where its timer
  // came later than that window's end.
  end_ = *end_ + window_ > now ? *end_ + window_ : now + window_;
  return std::exchange(counted_, RefusalReport{});
}

}  // namespace zarvel
