// The web view's container in the island's window, whose size is the one it
// is given: the page's CSS size at the page's zoom. A web view asks for the
// size of what it drew last, so a window sized by the view itself never
// shrinks when the zoom does. And it can show only some of the view's
// frames, told apart by their bottom right pixel, where the page marks the
// frames it draws while it follows a new zoom (page_zoom_change.h).
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

namespace zarvel {

GtkWidget* page_frame_new();

// The size the frame asks for and gives its child, in GTK's logical px.
void page_frame_set_size(GtkWidget* frame, int width, int height);

// While a filter is set, the frame draws its child into a picture of its
// own size and shows it only when the filter, given the picture's bottom
// right pixel (cairo's premultiplied ARGB), says so; otherwise it shows
// nothing, fully transparent. The child is drawn either way: a web view
// tells its page that a frame has been shown when it draws it, and the
// page draws no next one before that. Empty: the child shows as it draws.
using FrameFilter = std::function<bool(uint32_t corner)>;
void page_frame_filter(GtkWidget* frame, FrameFilter filter);

// While a filter is set and a picture held, the frames it does not show
// show that picture at the frame's top left, not nothing. Null lets go of
// it; the frame keeps its own reference meanwhile.
void page_frame_hold(GtkWidget* frame, cairo_surface_t* picture);

// The child gets a size a px shorter for one allocation, then its own again:
// a web view then has its web process draw into new buffers
// (page_recovery.cpp).
void page_frame_resize_child_anew(GtkWidget* frame);

}  // namespace zarvel
