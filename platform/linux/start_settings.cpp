#include "platform/linux/start_window_scale.h"

#include <vector>

#include "platform/linux/announced_window_scale.h"
#include "platform/linux/xsettings_property.h"
// Last, and their macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

namespace zarvel {
namespace {

// The manager may go away while it is read: its error is the reading's
// failure, not the program's end.
int ignore_error(Display*, XErrorEvent*) { return 0; }

std::vector<Extent> monitors_of(Display* display, int screen) {
  std::vector<Extent> out;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
  for (int i = 0; i < count; ++i) out.push_back(Extent{double(monitors[i].width), double(monitors[i].height)});
  if (monitors) XRRFreeMonitors(monitors);
  // Without RandR's monitors the screen stands in, as in GDK.
  if (out.empty()) out.push_back(Extent{double(DisplayWidth(display, screen)), double(DisplayHeight(display, screen))});
  return out;
}

}  // namespace

std::optional<std::string> unusable_start_window_scale(Extent page) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  XErrorHandler before = XSetErrorHandler(ignore_error);
  const int screen = DefaultScreen(display);
  std::optional<std::string> unusable;
  if (const unsigned long manager = xsettings_manager(display, screen)) {
    const Result<std::vector<uint8_t>> property = read_xsettings_property(display, manager);
    if (property.ok()) {
      const std::vector<Extent> monitors = monitors_of(display, screen);
      const Result<std::optional<int>> scale =
          announced_window_scale(property.value(), largest_window_scale(page, monitors));
      if (!scale.ok()) unusable = scale.error();
    }
  }
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return unusable;
}

}  // namespace zarvel
