#include "platform/gtk/window_lift.h"

#include "platform/gtk/exact_place.h"

// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// A window manager lets a withdrawn window go, or shows a window it was
// given, within a few of its own round trips.
constexpr guint kDeadlineMs = 2000;

}  // namespace

WindowLift::WindowLift(GtkWidget* toplevel, bool keep_above, bool sticky)
    : toplevel_(toplevel), above_(keep_above), sticky_(sticky) {
  g_signal_connect(toplevel_, "map-event", G_CALLBACK(on_map), this);
}

WindowLift::~WindowLift() {
  stop_waiting();
  g_signal_handlers_disconnect_by_data(toplevel_, this);
}

void WindowLift::set(bool over) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw || !GDK_IS_X11_WINDOW(gw)) return;
  want_over_ = over;
  // A step under way ends where the latest wish says.
  if (phase_ == Phase::kLeaving || phase_ == Phase::kEntering) return;
  if (over == (phase_ == Phase::kOver)) return;
  if (over) {
    if (gtk_widget_get_visible(toplevel_)) leave();
    return;
  }
  // Unmapped, an override-redirect window is nobody's: it is managed anew
  // as soon as it maps without the flag.
  gdk_window_withdraw(gw);
  map_again();
}

void WindowLift::focus() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (phase_ != Phase::kOver || !gw) return;
  GdkDisplay* display = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(display);
  // With the server's time: a request older than the user's last action
  // elsewhere would be refused.
  XSetInputFocus(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), RevertToParent, gdk_x11_get_server_time(gw));
  gdk_x11_display_error_trap_pop_ignored(display);
}

void WindowLift::leave() {
  phase_ = Phase::kLeaving;
  gdk_window_withdraw(gtk_widget_get_window(toplevel_));
  if (released()) return map_again();
  wait(/*watch_events=*/true);
}

GdkFilterReturn WindowLift::on_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowLift*>(data);
  const XEvent* e = static_cast<const XEvent*>(xevent);
  const bool telling = e->type == ReparentNotify || e->type == UnmapNotify ||
                       (e->type == PropertyNotify &&
                        e->xproperty.atom == gdk_x11_get_xatom_by_name_for_display(
                                                 gdk_window_get_display(self->watched_), "WM_STATE"));
  if (self->phase_ == Phase::kLeaving && telling && self->released()) {
    self->stop_waiting();
    self->map_again();
  }
  return GDK_FILTER_CONTINUE;
}

gboolean WindowLift::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowLift*>(data);
  if (self->phase_ == Phase::kEntering) {
    self->stop_waiting();
    self->entered();
  }
  return FALSE;
}

gboolean WindowLift::on_deadline(gpointer data) {
  auto* self = static_cast<WindowLift*>(data);
  self->deadline_ = 0;
  self->stop_waiting();
  if (self->phase_ == Phase::kLeaving) {
    // Still framed: mapped now, it would show in no frame. It stays managed.
    if (!self->released()) self->want_over_ = false;
    self->map_again();
  } else if (self->phase_ == Phase::kEntering) {
    // Managed, and kept from the screen (the desktop shown, say).
    self->entered();
  }
  return G_SOURCE_REMOVE;
}

bool WindowLift::released() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw) return false;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  const ::Window window = GDK_WINDOW_XID(gw);
  GdkDisplay* gdk = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(gdk);
  const bool at_root = window_on_root(toplevel_) == window;
  bool marked = false;
  if (at_root) {
    const Atom wm_state = gdk_x11_get_xatom_by_name_for_display(gdk, "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, wm_state, 0, 1, False, wm_state, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32) {
      marked = *reinterpret_cast<long*>(data) != WithdrawnState;
    }
    if (data) XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk);
  return at_root && !marked;
}

void WindowLift::map_again() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw) {
    phase_ = Phase::kManaged;
    return;
  }
  gdk_window_set_override_redirect(gw, want_over_);
  if (want_over_) {
    phase_ = Phase::kOver;
    // Mapped raised: over everything, the full-screen window included.
    gdk_window_show(gw);
    return;
  }
  // GTK writes them at map as it last knew them, which was without them.
  ask_for_states();
  // Not to be focused as it maps, as at its first map: a click on the card
  // left its time as the window's last use, newer than the full-screen
  // window's, and a window manager that weighs the two (xfwm4) would hand
  // the keys to the island.
  gdk_x11_window_set_user_time(gw, 0);
  phase_ = Phase::kEntering;
  gdk_window_show(gw);
  wait(/*watch_events=*/false);
}

void WindowLift::entered() {
  phase_ = Phase::kManaged;
  ask_for_states();
  if (want_over_ && gtk_widget_get_visible(toplevel_)) leave();
}

void WindowLift::ask_for_states() {
  // Unmapped, these set what GTK writes at map; mapped, they are requests
  // to the window manager, sent whatever GTK believes the state to be.
  GtkWindow* window = GTK_WINDOW(toplevel_);
  gtk_window_set_keep_above(window, above_);
  if (sticky_) gtk_window_stick(window);
  if (GdkWindow* gw = gtk_widget_get_window(toplevel_)) {
    gdk_window_set_skip_taskbar_hint(gw, gtk_window_get_skip_taskbar_hint(window));
    gdk_window_set_skip_pager_hint(gw, gtk_window_get_skip_pager_hint(window));
  }
}

void WindowLift::wait(bool watch_events) {
  if (watch_events) {
    watched_ = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel_)));
    gdk_window_add_filter(watched_, on_event, this);
  }
  deadline_ = g_timeout_add(kDeadlineMs, on_deadline, this);
}

void WindowLift::stop_waiting() {
  if (deadline_) g_source_remove(deadline_);
  deadline_ = 0;
  if (!watched_) return;
  gdk_window_remove_filter(watched_, on_event, this);
  g_object_unref(watched_);
  watched_ = nullptr;
}

}  // namespace zarvel
