// A desktop's announcement of a new window scale (XSETTINGS'
// Gdk/WindowScalingFactor), held back from GDK until the island's window is
// covered by its picture: GDK resizes the window the moment it reads the
// announcement, around its old corner, and the window's new place can only
// follow after, so the island would be seen off its place in between.
// Other announcements, and any while GDK_SCALE fixes the scale, pass as
// they come; those that come while one is held wait behind it, in order.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/gtk/window_zoom_change.h"

namespace zarvel {

// Holds them for as long as the returned value is kept.
std::shared_ptr<void> hold_scale_announcements(GtkWidget* toplevel, const std::shared_ptr<WindowZoomChange>& change);

}  // namespace zarvel
