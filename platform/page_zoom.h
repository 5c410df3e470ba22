// The page's zoom on this desktop, and the window measures that follow from
// it. WebKit zooms the page by the desktop's font resolution over 96 (the
// way many desktops scale: Xft.dpi 120 for 125 %, 144 for 150 %), so the
// window, its input area and the pointer's tests must all be scaled by the
// same factor, or the pill is drawn where its input area is not.
//
// Pure.
#pragma once

#include "platform/framework.h"

namespace zarvel {

// The zoom for a font resolution in dots per inch; 1 where the desktop
// names none (GDK's -1) or names nonsense.
double page_zoom_for_font_dpi(double dpi);

// A length of the page's CSS px in window px at `zoom`, to the nearest px.
int window_length(double css_px, double zoom);

// The window px that `rect` (the page's CSS px) covers at `zoom`, whole
// pixels outward, so the area never falls short of what is drawn.
LogicalRect window_rect_of(const PageRect& rect, double zoom);

}  // namespace zarvel
