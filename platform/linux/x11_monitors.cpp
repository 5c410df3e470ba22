#include "platform/linux/x11_monitors.h"

// Last, and their macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

namespace zarvel {

std::vector<Extent> monitor_sizes(Display* display, int screen) {
  std::vector<Extent> out;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
  for (int i = 0; i < count; ++i) out.push_back(Extent{double(monitors[i].width), double(monitors[i].height)});
  if (monitors) XRRFreeMonitors(monitors);
  if (out.empty()) out.push_back(Extent{double(DisplayWidth(display, screen)), double(DisplayHeight(display, screen))});
  return out;
}

}  // namespace zarvel
