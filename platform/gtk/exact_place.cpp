/*
 * Reads and sets a window's place with direct X requests, in physical px. Reading climbs from the
 * GDK window to the root's child and takes its geometry; moving acts only on places off GDK's
 * logical grid, at once or through a handler on the frame clock that ends in the same immediate
 * move.
 */
#include "platform/gtk/exact_place.h"

#include "platform/gtk/kept_object.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// At scale 3, x 100 leaves 1 and counts; x 99 leaves 0. A negative remainder counts too.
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

// Runs when the handler's closure is released, so disconnecting it both makes the move and frees
// the request.
void move_pending(gpointer data, GClosure*) {
  auto* pending = static_cast<PendingMove*>(data);
  move_between_logical_px(pending->toplevel.get(), pending->origin);
  delete pending;
}

}  // namespace

unsigned long window_on_root(GtkWidget* toplevel) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return 0;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  ::Window window = GDK_WINDOW_XID(gw);
  // Climbs until the parent is the root; an unframed window returns itself on the first step. The
  // bound gives 0 rather than some ancestor midway.
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == 0 || parent == root) return window;
    window = parent;
  }
  return 0;
}

std::optional<PhysicalPosition> exact_frame_origin(GtkWidget* toplevel) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return std::nullopt;
  GdkDisplay* gdk = gdk_window_get_display(gw);
  // The window can vanish between requests, and an untrapped X error would end the program.
  gdk_x11_display_error_trap_push(gdk);
  std::optional<PhysicalPosition> origin;
  // Its place is relative to the root, its parent.
  if (const ::Window on_root = window_on_root(toplevel)) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(GDK_WINDOW_XDISPLAY(gw), on_root, &root, &x, &y, &width, &height, &border, &depth)) {
      origin = PhysicalPosition{x, y};
    }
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
  // Asks for the phase explicitly, so the signal comes even when nothing needs repainting.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

}  // namespace zarvel
