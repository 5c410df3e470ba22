// What the foreground tests ask of the X server about the window in front,
// kept on one display connection and refreshed from the server's
// notifications: the pointer poller asks several times a second, and the
// answer nearly always stands. Only the root window and the one window
// followed (the active one, in practice) are kept; any other window is read
// afresh each time.
//
// What keeps each fact: PropertyNotify for properties of the root and of the
// followed window; ConfigureNotify, MapNotify, UnmapNotify, ReparentNotify
// and DestroyNotify of the followed window and of each window between it and
// the root (a window manager moves and hides its frame, not the window) for
// its place and visibility; RandR's notifications and the root's
// ConfigureNotify for the monitors. The notifications are read without a
// round trip: the server sends them before it answers the client that caused
// the change.
//
// Nothing is watched before it is first asked for: a thread that only asks
// about other windows (a meeting action on a pool thread) selects no
// notifications it would never read, which the server would keep for it.
//
// Threads: belongs to the thread that owns the display connection.
// Include after any header of ours: Xlib's macros clash with them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux/x11_thread_display.h"

namespace zarvel {

// Where a window lies on the root window (its frame not included) and
// whether it is viewable.
struct X11Placement {
  ScreenRect rect;
  bool viewable = false;
};

class X11WindowFacts {
 public:
  explicit X11WindowFacts(Display* display);

  // Keeps the facts of `w` from now on, and drops the previous window's.
  void follow(::Window w);

  // Empty when the property is absent, of another type or the window gone.
  X11Property property(::Window w, Atom name, Atom type);
  // Nothing when the window is gone.
  std::optional<X11Placement> placement(::Window w);
  // The monitors RandR reports, or the whole screen as the one monitor.
  std::vector<WindowMonitor> monitors();

 private:
  // Reads the notifications already here; never waits.
  void catch_up();
  // Selects the root's notifications and RandR's, once.
  void watch_root();
  void forget_followed_structure();
  bool kept(::Window w) const { return w == root_ || (w == followed_ && w != 0); }

  Display* display_;
  ::Window root_;
  bool root_watched_ = false;
  int randr_event_base_ = -1;
  ::Window followed_ = 0;
  std::vector<::Window> ancestors_;  // of the followed window, up to the root (excluded)
  bool ancestors_known_ = false;
  std::map<std::tuple<::Window, Atom, Atom>, X11Property> properties_;
  std::optional<X11Placement> followed_placement_;
  std::optional<std::vector<WindowMonitor>> monitors_;
};

}  // namespace zarvel
