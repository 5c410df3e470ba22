// The host's small window functions: finding the window "main", keeping it
// at the top centre of its monitor and above other windows, and the
// foreground tests of the pointer poller. Nothing here reports an error:
// every failure ends in no action, 0, false or nothing, and nothing is logged.
//
// Threads: safe from any thread. Window requests made from a worker wait for
// the event loop's answer; on the event-loop thread they run directly. The
// desktop queries go through the `DesktopQueries` they are given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/framework.h"

namespace zarvel {

// Answers of `foreground_covers_vurev`.
inline constexpr uint8_t kCoverNo = 0;
inline constexpr uint8_t kCoverYes = 1;
// A window of this process is in front: the caller keeps its last answer.
inline constexpr uint8_t kCoverUnknown = 2;

// The window labelled "main", or null when it does not exist (yet or any more).
std::shared_ptr<Window> main_window(const AppHandlePtr& app);

// The left edge that centres a window of `window_width` on a monitor;
// truncates toward zero, so a window wider than the monitor sticks out
// equally on both sides.
int32_t top_center_x(int32_t monitor_x, uint32_t monitor_width, uint32_t window_width);

// Moves "main" to the top edge of its monitor, centred; sends no request
// when it is there already.
void place_at_top_center(const AppHandlePtr& app);

// The same on the primary monitor, whichever monitor holds the window: its
// first place, since the window is made at the screen's origin, which the
// primary need not hold.
void place_at_top_center_of_primary(const AppHandlePtr& app);

// Puts "main" back at the top of the always-on-top band, under the
// program's own tooltips, menus and dialogs, without moving, sizing or
// activating it.
void reassert_topmost(DesktopQueries& desktop, const AppHandlePtr& app);

// Whether the window in front covers the island's strip [x0, x1) at the top
// of the primary monitor: kCoverNo, kCoverYes or kCoverUnknown. The
// desktop's own surfaces (its background, panels and docks) never cover: the
// user clicking the desktop must not tuck the island.
uint8_t foreground_covers_vurev(DesktopQueries& desktop, int32_t x0, int32_t x1);

// The cover rule on its own: a window counts when its top is within 10 px
// of the monitor's top, it reaches at least 48 px below that top, and it
// overlaps the strip horizontally.
bool rect_covers_strip(const ScreenRect& window, int32_t monitor_top, int32_t x0, int32_t x1);

// The full path of the process's executable as valid UTF-8; nothing when the
// process cannot be inspected or the path is longer than 1023 UTF-16 units.
std::optional<std::string> process_image_path(DesktopQueries& desktop, uint32_t pid);

}  // namespace zarvel
