// GDK places a window at whole logical px: at window scale 3 only at every
// third physical px, so a window centred on a screen whose free width is
// no multiple of 6 sat up to 2 px to one side (on a 2560 px wide screen at
// x 198 for 200) and was read back there. Where the place wanted falls
// between two logical px, the window is moved by its own X request, which
// is what GDK's move sends, with the physical px; and its place is read in
// physical px.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/framework.h"

namespace zarvel {

// The window's ancestor among the root's children: its window manager's
// frame, or itself where nothing frames it. 0 when it is not realized or
// is gone. X errors are the caller's to trap.
unsigned long window_on_root(GtkWidget* toplevel);

// Where the window's frame (its window manager's, or the window itself
// where nothing frames it) is on the screen, in physical px; nothing while
// the window is not realized or is gone.
std::optional<PhysicalPosition> exact_frame_origin(GtkWidget* toplevel);

// Moves the realized window to `origin` (physical px) where that lies
// between two logical px; where it does not, GDK's own move got there.
// Made after a move of GDK's in the same turn of the loop, it is the one
// that stands.
void move_between_logical_px(GtkWidget* toplevel, PhysicalPosition origin);

// The same, for a window GTK moves itself (gtk_window_move): once GTK has
// sent its move, on the window's next frame.
void move_between_logical_px_after_gtk(GtkWidget* toplevel, PhysicalPosition origin);

}  // namespace zarvel
