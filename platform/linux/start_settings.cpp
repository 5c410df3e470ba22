#include "platform/linux/start_settings.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

#include "platform/linux/gdk_settings_rule.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/xsettings_property.h"
// Last, and their macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#undef Status

namespace zarvel {
namespace {

// The manager may go away while it is read: its error is the reading's
// failure, not the program's end.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Sleeps until the server sends anything, then takes all it sent: every
// event selected here may have changed the settings, and each is read anew.
void wait_for_events(Display* display) {
  while (XPending(display) == 0) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, -1) < 0 && errno != EINTR) return;
  }
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

}  // namespace

StartSettings wait_for_start_settings(Extent page, bool scale_fixed,
                                      const std::function<void(const std::string&)>& refused) {
  StartSettings start;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return start;
  XErrorHandler before = XSetErrorHandler(ignore_error);
  const int screen = DefaultScreen(display);
  // A new manager announces itself to the root window's StructureNotify
  // listeners, where a screen resized shows too.
  XSelectInput(display, RootWindow(display, screen), StructureNotifyMask);
  bool said = false;
  for (;;) {
    // Selected before the read, so that any change after it wakes the wait.
    const unsigned long manager = xsettings_manager(display, screen);
    if (manager) XSelectInput(display, manager, PropertyChangeMask | StructureNotifyMask);
    const SettingsBounds bounds{largest_window_scale(page, monitor_sizes(display, screen)), scale_fixed};
    const Result<std::optional<int>> verdict = settings_gdk_may_read(read_xsettings_property(display, manager), bounds);
    if (verdict.ok()) break;
    start.settling.refused(std::chrono::steady_clock::now());
    if (!said && refused) refused(verdict.error());
    said = true;
    wait_for_events(display);
  }
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return start;
}

}  // namespace zarvel
