/*
 * Draws a GTK widget into an in-memory image and scans such an image for a sufficiently opaque
 * pixel, in physical pixels throughout.
 */
#include "platform/gtk/widget_picture.h"

namespace zarvel {

cairo_surface_t* widget_picture(GtkWidget* widget) {
  const int scale = gtk_widget_get_scale_factor(widget);
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(widget) * scale,
                                 gtk_widget_get_allocated_height(widget) * scale);
  // GTK draws in logical units: at scale 2, a widget 100 wide fills 200 pixels.
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_t* cr = cairo_create(picture);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  // Finishes pending drawing, so that the pixels can be read directly from memory.
  cairo_surface_flush(picture);
  return picture;
}

std::optional<PicturePixel> first_pixel_with_alpha(cairo_surface_t* picture, uint8_t alpha) {
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // Alpha is the word's top byte: 0x80102030 gives 128.
      if ((row[x] >> 24) >= alpha) return PicturePixel{x, y, row[x]};
    }
  }
  return std::nullopt;
}

}  // namespace zarvel
