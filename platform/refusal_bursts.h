// Refusals of the desktop's settings merged for the log. Any client on the
// display can write the settings as fast as the server takes them, and a
// line for each refusal wrote thousands a second. The first refusal of a
// burst is told at once; those that follow are counted over a window of
// kRefusalWindow and told as one summary at its end, each window after it
// likewise while they go on. That is at most two lines in any
// kRefusalWindow, however fast refusals come.
//
// Pure; one object belongs to one thread (the event loop's), whose timer
// calls window_ended() at window_end().
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace zarvel {

inline constexpr std::chrono::seconds kRefusalWindow{10};

struct RefusalReport {
  // Why the last refusal it tells of was made.
  std::string why;
  // 0 for the first of a burst, told at once; else how many refusals came
  // in the window just ended.
  size_t more = 0;
};

class RefusalBursts {
 public:
  explicit RefusalBursts(Clock::Duration window = kRefusalWindow) : window_(window) {}

  // A refusal at `now`: the report to give at once, none where it is
  // counted for the window's summary.
  std::optional<RefusalReport> refused(Clock::TimePoint now, std::string why);

  // When the open window ends; none while no refusal is being counted.
  std::optional<Clock::TimePoint> window_end() const;

  // At or after window_end(): the window's summary, none where no refusal
  // came in it (the burst is over, and the next refusal is told at once).
  // Before it: none, and the window stays open.
  std::optional<RefusalReport> window_ended(Clock::TimePoint now);

 private:
  Clock::Duration window_;
  std::optional<Clock::TimePoint> end_;
  RefusalReport counted_;
};

}  // namespace zarvel
