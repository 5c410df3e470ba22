// How often the page may be loaded again after its web process ended. A page
// that takes its process down at every load would otherwise be reloaded in a
// loop for ever; past the budget the window stays empty (and click-through).
//
// Pure; one object belongs to one thread (the event loop's).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "platform/clock.h"

namespace zarvel {

inline constexpr size_t kPageReloadsAllowed = 3;
inline constexpr std::chrono::seconds kPageReloadWindow{60};

class ReloadBudget {
 public:
  explicit ReloadBudget(size_t allowed = kPageReloadsAllowed, Clock::Duration window = kPageReloadWindow)
      : allowed_(allowed), window_(window) {}

  // True, and counted, when one more reload at `now` keeps within `allowed`
  // reloads in any `window`.
  bool take(Clock::TimePoint now);

 private:
  size_t allowed_;
  Clock::Duration window_;
  std::deque<Clock::TimePoint> recent_;
};

}  // namespace zarvel
