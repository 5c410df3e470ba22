#include "platform/gtk/settings_readable.h"

#include <cstdint>
#include <vector>

#include "platform/linux/xsettings.h"
#include "platform/linux/xsettings_property.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

struct Waiting {
  GdkDisplay* display;
  Atom settings_atom;
  std::function<void()> then;
};

bool readable(GdkDisplay* gdk) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk);
  gdk_x11_display_error_trap_push(gdk);
  const unsigned long manager = xsettings_manager(display, DefaultScreen(display));
  const Result<std::vector<uint8_t>> property =
      manager ? read_xsettings_property(display, manager) : Result<std::vector<uint8_t>>(std::vector<uint8_t>());
  gdk_x11_display_error_trap_pop_ignored(gdk);
  if (!manager) return true;
  return property.ok() && xsettings_integer(property.value(), "Gdk/WindowScalingFactor").ok();
}

gboolean call_then(gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  waiting->then();
  delete waiting;
  return G_SOURCE_REMOVE;
}

GdkFilterReturn on_announcement(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  const XEvent* event = static_cast<const XEvent*>(native);
  if (event->type != PropertyNotify || event->xproperty.atom != waiting->settings_atom) return GDK_FILTER_CONTINUE;
  if (readable(waiting->display)) {
    gdk_window_remove_filter(nullptr, on_announcement, waiting);
    // Out of the filter: loading starts a web process.
    g_idle_add(call_then, waiting);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void when_settings_readable(GdkDisplay* display, std::function<void()> then) {
  if (readable(display)) {
    then();
    return;
  }
  auto* waiting = new Waiting{display, XInternAtom(GDK_DISPLAY_XDISPLAY(display), "_XSETTINGS_SETTINGS", False),
                              std::move(then)};
  gdk_window_add_filter(nullptr, on_announcement, waiting);
}

}  // namespace zarvel
