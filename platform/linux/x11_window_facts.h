// What the foreground tests ask of the X server about the window in front,
// on one display connection. On a thread that asks again and again (the
// pointer poller asks several times a second, and the answer nearly always
// stands) the facts are kept and refreshed from the server's notifications;
// on any other thread each is read afresh and no notification is selected:
// the server keeps every notification a connection has selected until the
// connection reads it, and a thread that asks seldom (the event loop's, on
// a keyboard-focus call) would leave them piling up there.
//
// When kept, only the root window and the one window followed (the active
// one, in practice) are; any other window is read afresh each time. What
// keeps each fact: PropertyNotify for properties of the root and of the
// followed window; ConfigureNotify, MapNotify, UnmapNotify, ReparentNotify
// and DestroyNotify of the followed window and of each window between it
// and the root (a window manager moves and hides its frame, not the window)
// for its place and visibility; RandR's notifications and the root's
// ConfigureNotify for the monitors. The notifications are read without a
// round trip: the server sends them before it answers the client that
// caused the change. Nothing is watched before it is first asked for.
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
  // `keep_answers`: the owning thread asks again and again for as long as
  // the program runs.
  X11WindowFacts(Display* display, bool keep_answers);

  // When answers are kept: keeps the facts of `w` from now on, and drops the
  // previous window's.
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
  // Selects the root's notifications and RandR's, once, when answers are
  // kept.
  void watch_root();
  // Whether the server has RandR; asked once.
  bool has_randr();
  void forget_followed_structure();
  bool kept(::Window w) const { return keep_answers_ && (w == root_ || (w == followed_ && w != 0)); }

  Display* display_;
  ::Window root_;
  const bool keep_answers_;
  bool root_watched_ = false;
  std::optional<int> randr_event_base_;  // none: not asked yet; -1: no RandR
  ::Window followed_ = 0;
  std::vector<::Window> ancestors_;  // of the followed window, up to the root (excluded)
  bool ancestors_known_ = false;
  std::map<std::tuple<::Window, Atom, Atom>, X11Property> properties_;
  std::optional<X11Placement> followed_placement_;
  std::optional<std::vector<WindowMonitor>> monitors_;
};

}  // namespace zarvel
