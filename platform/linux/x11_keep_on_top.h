// The keep-on-top raise on X11 (DesktopQueries::raise_to_top): the island
// above the windows of other programs, and the program's own windows (GTK
// makes its tooltips, menus and dialogs on the island's connection) above
// the island.
//
// A pass reads the root's children and the window manager's order of the
// programs' windows together, one round trip, and asks for a change only
// where the order does not hold. Where nothing frames the island, the
// island and the program's own windows are restacked among the root's
// children directly. In a window manager's frame, the window manager stacks
// the frames: the island asks it for a raise only when a window of another
// program lies above the island in the window manager's own order
// (_NET_CLIENT_LIST_STACKING) or that order leaves the island out; and of
// the root's children only the program's own shown override-redirect
// windows (which the window manager leaves alone) are restacked, to the
// top, when they lie below the frame.
//
// Threads: belongs to the thread that owns the display connection; selects
// no notifications on it. Include after any header of ours: Xlib's macros
// clash with them.
#pragma once

#include <vector>

#include "platform/linux/x11_thread_display.h"

namespace zarvel {

class X11KeepOnTop {
 public:
  // `display` must outlive this object.
  explicit X11KeepOnTop(Display* display);

  // Best effort: a request about a window gone meanwhile fails alone, and
  // the next pass starts from the order as it is then.
  void pass(::Window island);

 private:
  // The island's ancestor among the root's children (itself when nothing
  // frames it); 0 when it is not on the screen.
  ::Window top_level(::Window island, const std::vector<::Window>& children);

  Display* display_;
  ::Window root_;
  Atom client_list_;  // _NET_CLIENT_LIST_STACKING
  ::Window island_ = 0;
  ::Window frame_ = 0;  // the island's frame when last looked for
};

}  // namespace zarvel
