// The page's zoom on this desktop, and the window measures that follow from
// it. WebKit zooms the page by the desktop's font resolution over 96 (the
// way many desktops scale: Xft.dpi 120 for 125 %, 144 for 150 %), so the
// window, its input area and the pointer's tests must all be scaled by the
// same factor, or the pill is drawn where its input area is not.
//
// The zoom is the host's to decide, within what a desktop can mean: a
// resolution that is no positive number (GTK's -1, "use the default") is
// 96 dpi; below half size the island is unreadable; and a window larger
// than its monitor puts the pill beyond the screen and the panel over all
// of it. WebKit multiplies its own zoom level by the resolution over 96,
// whatever the resolution is, so the level is set to make the product the
// zoom decided here.
//
// Pure.
#pragma once

#include "platform/framework.h"

namespace zarvel {

// The smallest zoom: the island at half its size is as small as it can be
// read.
inline constexpr double kSmallestPageZoom = 0.5;

// A width and a height: the page's in CSS px, a monitor's in GTK's px.
struct Extent {
  double width = 0;
  double height = 0;
};

// The zoom for a font resolution in dots per inch, before bounds; 1 where
// the desktop names none (GDK's -1) or names nonsense.
double page_zoom_for_font_dpi(double dpi);

// The zoom for `dpi`, bounded to [kSmallestPageZoom, the largest zoom at
// which a page of `page` CSS px fits a monitor of `monitor` (GTK's
// logical px)]. A monitor too small for even the smallest zoom gets that;
// an unknown one (0 x 0) sets no upper bound.
double bounded_page_zoom(double dpi, Extent page, Extent monitor);

// The zoom level to give WebKit so that the page comes out at `zoom` on a
// screen whose resolution (GDK's, -1 included) is `resolution`. A
// resolution of 0 or none at all leaves WebKit's product 0 or undefined
// whatever the level: `zoom` itself is the best left.
double webkit_zoom_level(double zoom, double resolution);

// A length of the page's CSS px in window px at `zoom`, to the nearest px.
int window_length(double css_px, double zoom);

// The window px that `rect` (the page's CSS px) covers at `zoom`, whole
// pixels outward, so the area never falls short of what is drawn.
LogicalRect window_rect_of(const PageRect& rect, double zoom);

}  // namespace zarvel
