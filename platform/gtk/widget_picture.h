// What a widget draws now, as a picture of its own.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace zarvel {

// `widget` drawn into a new ARGB image of its allocated size in physical px,
// its device scale set to the widget's scale factor. The caller destroys it.
cairo_surface_t* widget_picture(GtkWidget* widget);

// A pixel of a picture: where, and its colour (cairo's ARGB).
struct PicturePixel {
  int x, y;
  uint32_t argb;
};

// The first pixel of an ARGB image, row by row, whose alpha is at least
// `alpha`; none where no pixel's is.
std::optional<PicturePixel> first_pixel_with_alpha(cairo_surface_t* picture, uint8_t alpha);

}  // namespace zarvel
