// What a widget draws now, as a picture of its own.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

namespace zarvel {

// `widget` drawn into a new ARGB image of its allocated size in physical px,
// its device scale set to the widget's scale factor. The caller destroys it.
cairo_surface_t* widget_picture(GtkWidget* widget);

}  // namespace zarvel
