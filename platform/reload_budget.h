// How often the page may be loaded again after its web process ended. A page
// that takes its process down at every load would otherwise be reloaded in a
// loop for ever; past the budget the window stays empty (and click-through).
// An end the desktop's settings caused is not the page's, and costs nothing.
//
// Pure; one object belongs to one thread (the event loop's).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "platform/clock.h"

namespace zarvel {

inline constexpr size_t kPageReloadsAllowed = 3;
inline constexpr std::chrono::seconds kPageReloadWindow{60};
inline constexpr std::chrono::seconds kSettingsBlame{5};

// Whether a web process that ended at `now` ended on the desktop's
// settings: they are refused now, or a refusal came within kSettingsBlame.
// The web process is a GTK client of the display and reads the same
// settings, where nothing keeps a bad one from its GDK; a refusal a moment
// ago may have been taken back already by the time its end is seen.
bool ended_on_settings(Clock::TimePoint now, bool refused_now, std::optional<Clock::TimePoint> last_refusal);

class ReloadBudget {
 public:
  explicit ReloadBudget(size_t allowed = kPageReloadsAllowed, Clock::Duration window = kPageReloadWindow)
      : allowed_(allowed), window_(window) {}

  // True, and counted, when one more reload at `now` keeps within `allowed`
  // reloads in any `window`; always true, and not counted, for an end on
  // the desktop's settings.
  bool take(Clock::TimePoint now, bool on_settings = false);

 private:
  size_t allowed_;
  Clock::Duration window_;
  std::deque<Clock::TimePoint> recent_;
};

}  // namespace zarvel
