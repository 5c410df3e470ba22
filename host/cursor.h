// The pointer poller: the window "main" covers 720x440 CSS px but must
// act as if only the island were there. A worker compares the pointer and
// the primary button with the rectangle the page last reported
// (`set_hit_rect`) and switches the window's click-through on and off; it
// also tells the page about hover, nearness, Caps Lock, covering windows and
// presses outside the island.
//
// The page reports CSS px relative to the window; the poller works in
// physical screen px: every value and margin is multiplied by the window's
// scale factor (the monitor's scale times the page's zoom) and offset by its
// outer position.
//
// Threads: `HIT_RECT` is safe from any thread (`set_hit_rect` runs on the
// event-loop thread); `cursor_poll` and `cursor_loop` run on the poller's
// own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/services.h"
#include "platform/pointer_input.h"

namespace zarvel {

// CSS px relative to the window. The near rectangle (nx..nh) is the island
// untucked; it is ignored while nw or nh is 1 or less.
struct HitRect {
  double x = 0, y = 0, w = 0, h = 0;
  double nx = 0, ny = 0, nw = 0, nh = 0;
  double reach = 0;  // extra hover margin, 0..60
  double peek = 45;  // near distance, 0..200
  bool operator==(const HitRect&) const = default;
};

struct HitRectSlot {
  std::mutex mu;
  HitRect rect;
};

extern HitRectSlot HIT_RECT;

HitRect read_hit_rect();

// Forgets the page's report: with no island to hit, the poller makes the
// whole window click-through until the page reports again.
void forget_hit_rect(const AppHandlePtr& app);

// The command: stores the page's report; replies null.
void set_hit_rect(const PlatformServices& env, const Invoke& invoke);

// The window's geometry as the poller last read it.
struct WindowGeometry {
  int32_t wx = 0, wy = 0;
  uint32_t width = 0, height = 0;
  double scale = 1.0;
};

// Where the pointer is relative to the island (physical px, bounds inclusive).
struct PointerZones {
  bool inside = false;  // over the island: the window takes input
  bool hover = false;   // over it or within its reach
  bool near = false;    // within the peek distance, not hovering
  bool zone = false;    // the wider band a drag from elsewhere may enter
  bool fast = false;    // close enough to the window to poll quickly
};

PointerZones pointer_zones(const HitRect& rect, const WindowGeometry& geometry, double cx, double cy);

// The island's own input area while the rest of the window lets the pointer
// through: the rectangle of `inside` in CSS px from the window's corner,
// whole pixels outward; nothing without an island to hit.
std::optional<PageRect> island_input_rect(const HitRect& rect);

// A screen coordinate as a 32-bit int: truncated, clamped, NaN as 0.
int32_t to_i32_saturating(double value);

inline constexpr std::chrono::milliseconds kFastPoll{16};
inline constexpr std::chrono::milliseconds kSlowPoll{50};
inline constexpr std::chrono::milliseconds kGeometryRefresh{500};

// The poller's own state between polls.
struct CursorState {
  explicit CursorState(Clock::TimePoint started)
      : last_refresh(started - std::chrono::seconds(10)) {}

  WindowGeometry geometry;
  Clock::TimePoint last_refresh;
  bool hover = false;
  bool near = false;
  std::optional<bool> sent_keep;  // the last window input state that took effect
  std::optional<std::optional<PageRect>> sent_island;  // likewise, the input island
  std::optional<bool> caps;
  std::optional<uint8_t> cover;
  bool latch = false;
  bool was_down = false;
  uint64_t polls = 0;
  Clock::Duration next_sleep = kFastPoll;
};

// What a poll reads and does outside its own state.
struct CursorIo {
  AppHandlePtr app;
  std::shared_ptr<Window> window;
  PointerInput* input = nullptr;
  // 0 not covered, 1 covered, 2 no answer (foreground_covers_vurev).
  std::function<uint8_t(int32_t x0, int32_t x1)> covers;
  std::function<bool()> move_size_active;
};

// One poll, everything after the sleep: refreshes the geometry when due,
// gives the window the island's input area, switches click-through, emits
// the events and sets `state.next_sleep`.
void cursor_poll(CursorState& state, const HitRect& rect, CursorIo& io, Clock::TimePoint now);

// Thread body: ends at once when there is no window "main"; otherwise polls
// for the life of the process.
void cursor_loop(const PlatformServices& env, AppHandlePtr app);

}  // namespace zarvel
