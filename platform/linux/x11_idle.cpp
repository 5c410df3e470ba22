/*
 * Asks the screen-saver extension for the idle time, keeping the connection and the outcome of its
 * setup per thread so that later calls go straight to the query.
 */
#include "platform/linux/x11_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#undef Status

namespace zarvel {

std::optional<uint64_t> x11_idle_ms() {
  thread_local Display* display = nullptr;
  thread_local bool usable = false;
  thread_local bool tried = false;
  if (!tried) {
    // Set before the attempt: a thread whose setup fails does not try again.
    tried = true;
    display = XOpenDisplay(nullptr);
    int event_base = 0, error_base = 0;
    usable = display && XScreenSaverQueryExtension(display, &event_base, &error_base);
  }
  if (!usable) return std::nullopt;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return std::nullopt;
  // Stays empty when the query fails, so failure never reads as 0 ms idle.
  std::optional<uint64_t> idle;
  if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) idle = info->idle;
  XFree(info);
  return idle;
}

}  // namespace zarvel
