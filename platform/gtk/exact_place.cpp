#include "platform/gtk/exact_place.h"

#include "platform/gtk/kept_object.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

bool between_logical_px(PhysicalPosition origin, int scale) {
  return scale > 1 && (origin.x % scale != 0 || origin.y % scale != 0);
}

struct PendingMove {
  std::shared_ptr<GtkWidget> toplevel;
  PhysicalPosition origin;
  GdkFrameClock* clock;
  gulong handler = 0;
};

void on_after_paint(GdkFrameClock*, gpointer data) {
  auto* pending = static_cast<PendingMove*>(data);
  g_signal_handler_disconnect(pending->clock, pending->handler);  // frees `pending`
}

void move_pending(gpointer data, GClosure*) {
  auto* pending = static_cast<PendingMove*>(data);
  move_between_logical_px(pending->toplevel.get(), pending->origin);
  delete pending;
}

}  // namespace

std::optional<PhysicalPosition> exact_frame_origin(GtkWidget* toplevel) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return std::nullopt;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  GdkDisplay* gdk = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(gdk);
  ::Window window = GDK_WINDOW_XID(gw);
  std::optional<PhysicalPosition> origin;
  // The window's ancestor among the root's children is what sits on the
  // screen; its place is relative to the root.
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == 0 || parent == root) {
      int x = 0, y = 0;
      unsigned int width = 0, height = 0, border = 0, depth_bits = 0;
      if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth_bits)) {
        origin = PhysicalPosition{x, y};
      }
      break;
    }
    window = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(gdk);
  return origin;
}

void move_between_logical_px(GtkWidget* toplevel, PhysicalPosition origin) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  if (!gw || !GDK_IS_X11_WINDOW(gw) || !between_logical_px(origin, gdk_window_get_scale_factor(gw))) return;
  GdkDisplay* gdk = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(gdk);
  XMoveWindow(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), origin.x, origin.y);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

void move_between_logical_px_after_gtk(GtkWidget* toplevel, PhysicalPosition origin) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  if (!gw || !between_logical_px(origin, gdk_window_get_scale_factor(gw))) return;
  GdkFrameClock* clock = gdk_window_get_frame_clock(gw);
  if (!clock) return;
  auto* pending = new PendingMove{kept_object(toplevel), origin, clock};
  pending->handler = g_signal_connect_data(clock, "after-paint", G_CALLBACK(on_after_paint), pending, move_pending,
                                           GConnectFlags(0));
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

}  // namespace zarvel
