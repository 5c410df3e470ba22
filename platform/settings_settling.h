// When the desktop's settings have stood long enough for a new web process
// to be started on them. The web process reads them as it starts, before
// WebKit hears from it, and a bad write that meets it then ends the program
// with it (WebKit gives up on a process that never told its id). After a
// lone refusal kSettleAfterRefusal is enough; after a flood of them (a
// client writing the settings back and forth, kFloodRefusals within
// kFloodSpan) the writer may only have paused, and the settings must stand
// kSettleAfterFlood.
//
// Pure; one object belongs to one thread (the event loop's).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/clock.h"

namespace zarvel {

inline constexpr std::chrono::milliseconds kSettleAfterRefusal{500};
inline constexpr std::chrono::seconds kSettleAfterFlood{3};
inline constexpr size_t kFloodRefusals = 3;
inline constexpr std::chrono::seconds kFloodSpan{2};

class SettingsSettling {
 public:
  // A refusal at `at`, no earlier than the last.
  void refused(Clock::TimePoint at);

  // The last refusal; none before the first.
  std::optional<Clock::TimePoint> last_refusal() const;

  // From when settings taken since the last refusal count as settled; none
  // before any refusal, where they do at once.
  std::optional<Clock::TimePoint> settled_at() const;

 private:
  std::array<Clock::TimePoint, kFloodRefusals> recent_{};  // a ring, the newest at next_ - 1
  size_t next_ = 0;
  size_t count_ = 0;
};

}  // namespace zarvel
