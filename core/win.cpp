/*
 * Places and raises the main window and judges whether the window in front covers the strip. Both
 * placement calls share place_on and differ only in the monitor getter they pass. Window work
 * begins at main_window, so a missing app or window ends it early. Foreground facts are read one
 * by one from DesktopQueries, and rect_covers_strip settles the geometry last.
 */
#include "core/win.h"

#include <cstring>

#include "platform/utf8.h"

namespace zarvel {
namespace {

// Image paths come back through a buffer of 1024 UTF-16 units, the
// terminator included; a longer path counts as unreadable.
constexpr size_t kImagePathUnits = 1024;

// Counts lead bytes, so the input must be valid UTF-8; process_image_path passes text that has
// been through utf8_lossy.
size_t utf16_units(const std::string& valid_utf8) {
  size_t units = 0;
  for (unsigned char c : valid_utf8) {
    if ((c & 0xC0) == 0x80) continue;   // continuation byte
    units += (c >= 0xF0) ? 2 : 1;       // four-byte sequences need a surrogate pair
  }
  return units;
}

// Moves "main" to the top centre of the monitor that `monitor_of` names.
void place_on(const AppHandlePtr& app, Result<std::optional<MonitorInfo>> (Window::*monitor_of)()) {
  auto window = main_window(app);
  if (!window) return;
  auto monitor = ((*window).*monitor_of)();
  if (!monitor.ok() || !monitor.value()) return;
  auto size = window->outer_size();
  if (!size.ok()) return;
  const MonitorInfo& m = *monitor.value();
  const PhysicalPosition target{top_center_x(m.position.x, m.size.width, size.value().width), m.position.y};
  auto current = window->outer_position();
  // An unreadable position does not stop the move; only a known match skips it.
  if (current.ok() && current.value() == target) return;
  (void)window->set_outer_position(target);
}

}  // namespace

std::shared_ptr<Window> main_window(const AppHandlePtr& app) {
  if (!app) return nullptr;
  return app->get_window("main");
}

int32_t top_center_x(int32_t monitor_x, uint32_t monitor_width, uint32_t window_width) {
  // 32-bit signed arithmetic, as the window system's coordinates are.
  const int32_t free = static_cast<int32_t>(monitor_width) - static_cast<int32_t>(window_width);
  // Halving before adding keeps the truncation independent of where the monitor lies: widths 1920
  // and 1080 at -1920 give -1920 + 840 / 2 = -1500.
  return monitor_x + free / 2;
}

void place_at_top_center(const AppHandlePtr& app) { place_on(app, &Window::current_monitor); }

void place_at_top_center_of_primary(const AppHandlePtr& app) { place_on(app, &Window::primary_monitor); }

void reassert_topmost(DesktopQueries& desktop, const AppHandlePtr& app) {
  auto window = main_window(app);
  if (!window) return;
  auto id = window->native_handle();
  if (!id.ok()) return;
  desktop.raise_to_top(id.value());
}

bool rect_covers_strip(const ScreenRect& window, int32_t monitor_top, int32_t x0, int32_t x1) {
  // In 64 bits, t + 10 and t + 48 cannot overflow near the int32_t limits.
  const int64_t t = monitor_top;
  if (window.top > t + 10) return false;
  if (window.bottom < t + 48) return false;
  if (window.left >= x1) return false;
  return window.right > x0;
}

uint8_t foreground_covers_vurev(DesktopQueries& desktop, int32_t x0, int32_t x1) {
  auto front = desktop.foreground_window();
  if (!front) return kCoverNo;
  auto pid = desktop.window_process_id(*front);
  // Comes before the visibility and geometry tests, so an own window answers kCoverUnknown even
  // when minimised. An unreadable process id counts as another program's.
  if (pid && *pid == desktop.current_process_id()) return kCoverUnknown;
  if (desktop.is_desktop_shell(*front)) return kCoverNo;
  if (desktop.is_iconic(*front) || !desktop.is_visible(*front)) return kCoverNo;
  auto rect = desktop.window_rect(*front);
  if (!rect) return kCoverNo;
  auto monitor = desktop.window_monitor(*front);
  if (!monitor || !monitor->primary) return kCoverNo;
  return rect_covers_strip(*rect, monitor->rect.top, x0, x1) ? kCoverYes : kCoverNo;
}

std::optional<std::string> process_image_path(DesktopQueries& desktop, uint32_t pid) {
  auto path = desktop.process_image_path(pid);
  if (!path) return std::nullopt;
  std::string text = utf8_lossy(*path);
  // 1,023 units plus the terminator fill the buffer, so 1,024 is already refused.
  if (utf16_units(text) >= kImagePathUnits) return std::nullopt;
  return text;
}

}  // namespace zarvel
