/*
 * Lists the monitors' rectangles through RandR and derives the sizes from that same list, so both
 * keep one order and one fallback.
 */
#include "platform/linux/x11_monitors.h"

// Last, and their macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

namespace zarvel {

std::vector<MonitorArea> monitor_areas(Display* display, int screen) {
  std::vector<MonitorArea> out;
  int count = 0;
  // True leaves out inactive monitors.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
  for (int i = 0; i < count; ++i) {
    out.push_back(MonitorArea{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  }
  if (monitors) XRRFreeMonitors(monitors);
  // Reached also when the query fails and the loop adds nothing: the result always holds at least
  // one area.
  if (out.empty()) out.push_back(MonitorArea{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  return out;
}

std::vector<Extent> monitor_sizes(Display* display, int screen) {
  std::vector<Extent> out;
  for (const MonitorArea& area : monitor_areas(display, screen)) {
    out.push_back(Extent{double(area.width), double(area.height)});
  }
  return out;
}

}  // namespace zarvel
