// A desktop's announcements of its settings (XSETTINGS), read before GDK
// reads them. One that names another window scale
// (Gdk/WindowScalingFactor) is held back until the island's window is
// covered by its picture: GDK resizes the window the moment it reads the
// announcement, around its old corner, and the window's new place can only
// follow after, so the island would be seen off its place in between.
// Those that come while one is held wait behind it, in order.
//
// One GDK must not read is kept from it for good, and reported: a property
// it would misread, or a window scale the window cannot take (below 1, or
// too large for every monitor). GDK reads the property as it is when it
// handles the announcement, so a held one is read again as it is given
// back. While GDK_SCALE fixes the scale (set at all, even empty, as GDK
// counts it) GDK applies no announced scale: nothing is held, and only
// properties it would misread are kept from it.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/window_zoom_change.h"
#include "platform/page_zoom.h"

namespace zarvel {

// Holds them for as long as the returned value is kept. `page` is the
// page's size in CSS px; `refused` hears what was kept from GDK and why,
// once for each announcement.
std::shared_ptr<void> hold_scale_announcements(GtkWidget* toplevel, const std::shared_ptr<WindowZoomChange>& change,
                                               Extent page, std::function<void(const std::string&)> refused);

}  // namespace zarvel
