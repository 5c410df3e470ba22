// Keeps the island on the screen over a focused full-screen window. Window
// managers that follow EWMH's layers (openbox, metacity, KWin) stack a
// focused full-screen window above every window kept above, and no raise
// brings a window they manage out of its layer. So while the page shows the
// island and another program's full-screen window is in front, the window
// leaves their stacking (Window::set_over_full_screen); it goes back once
// the page hides the island, always-on-top is switched off, or another
// window comes in front. Only while the island shows: an invisible window
// left over a full-screen game keeps a compositor from handing the screen
// to the game. While nothing, or the island itself, is in front (it took
// the keys for a text field; the full-screen window closed) it stays where
// it is.
//
// Threads: the note_* functions are safe from any thread. The decision and
// the window request run on the event-loop thread (posted there from any
// other), which alone keeps whether the window lies over full screen.
#pragma once

#include "platform/desktop.h"
#include "platform/framework.h"

namespace zarvel {

// The window in front, as far as the island's place goes.
enum class FrontWindow {
  kNone,        // no window, or one of this program's
  kFullScreen,  // another program's window, shown full screen
  kOther,       // another program's window that is not, or one of the desktop's own surfaces
};

// Asks what the system sampler's full-screen test asks, in the same order.
FrontWindow front_window(DesktopQueries& desktop);

// Whether the window is to lie over full screen, given whether the page
// shows the island, whether always-on-top is on, the window in front and
// whether it lies there now.
bool over_full_screen_wanted(bool shown, bool on_top, FrontWindow front, bool over_now);

// The system sampler's pass: the window in front now. Decides anew only
// when it differs from the last one noted, so a pass at rest asks nothing.
void note_front_window(const AppHandlePtr& app, FrontWindow front);

// The page's hit report: whether the island shows (its rectangle has an
// area). Decides anew only when that changed.
void note_island_shown(const AppHandlePtr& app, bool shown);

// Decides anew now: always-on-top was switched.
void follow_always_on_top(const AppHandlePtr& app);

// Whether the window lies over full screen now. Event-loop thread only.
bool island_over_full_screen();

// Forgets every fact and the window's place (tests start afresh).
void forget_over_full_screen_for_testing();

}  // namespace zarvel
