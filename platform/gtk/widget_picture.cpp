#include "platform/gtk/widget_picture.h"

namespace zarvel {

cairo_surface_t* widget_picture(GtkWidget* widget) {
  const int scale = gtk_widget_get_scale_factor(widget);
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(widget) * scale,
                                 gtk_widget_get_allocated_height(widget) * scale);
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_t* cr = cairo_create(picture);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(picture);
  return picture;
}

}  // namespace zarvel
