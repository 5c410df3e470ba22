// The web view's container in the island's window, whose size is the one it
// is given: the page's CSS size at the page's zoom. A web view asks for the
// size of what it drew last, so a window sized by the view itself never
// shrinks when the zoom does.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

namespace zarvel {

GtkWidget* page_frame_new();

// The size the frame asks for and gives its child, in GTK's logical px.
void page_frame_set_size(GtkWidget* frame, int width, int height);

}  // namespace zarvel
