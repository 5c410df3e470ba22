/*
 * A GTK container that reports a set size whatever its child would ask for, and decides at each
 * draw what of the child reaches the window. The setters only store their value and queue a resize
 * or a redraw; allocation and drawing read it later. With a filter set, drawing goes through an
 * off-screen picture whose corner pixel the filter judges, and a refused picture gives way to the
 * held one or to transparency.
 */
#include "platform/gtk/page_frame.h"

#include "platform/gtk/kept_object.h"
#include "platform/gtk/loop_later.h"
#include "platform/gtk/widget_picture.h"

namespace zarvel {
namespace {

// GObject allocates this as plain memory and runs no C++ constructors or destructors, so the
// filter is a pointer that finalize deletes. The parent must stay the first member for GTK's casts
// to work.
struct PageFrame {
  GtkBin parent;
  int width;
  int height;
  FrameFilter* filter;    // null when none is set
  cairo_surface_t* held;  // null when none is held
  bool child_shorter;     // the next allocation gives the child a px less
};

struct PageFrameClass {
  GtkBinClass parent_class;
};

G_DEFINE_TYPE(PageFrame, page_frame, GTK_TYPE_BIN)

PageFrame* as_frame(GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_CAST(widget, page_frame_get_type(), PageFrame); }

void preferred_width(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = as_frame(widget)->width;
}

void preferred_height(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = as_frame(widget)->height;
}

// The size is fixed, so the height offered changes nothing.
void preferred_width_for_height(GtkWidget* widget, int, int* minimum, int* natural) {
  preferred_width(widget, minimum, natural);
}

void preferred_height_for_width(GtkWidget* widget, int, int* minimum, int* natural) {
  preferred_height(widget, minimum, natural);
}

// Passes the frame's own allocation on to the child. With a shorter child asked for, a height of
// 200 gives it 199 once, and the resize queued for later gives 200 again. The request stays
// pending while the child is hidden or the height is 1.
void size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (!child || !gtk_widget_get_visible(child)) return;
  PageFrame* frame = as_frame(widget);
  GtkAllocation given = *allocation;
  if (frame->child_shorter && given.height > 1) {
    frame->child_shorter = false;
    given.height -= 1;
    // Its own size again once this allocation is done.
    run_on_loop_later(0, [kept = kept_object(widget)] { gtk_widget_queue_resize(kept.get()); });
  }
  gtk_widget_size_allocate(child, &given);
}

gboolean draw(GtkWidget* widget, cairo_t* cr) {
  PageFrame* frame = as_frame(widget);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (!frame->filter || !child || !gtk_widget_get_visible(child)) {
    return GTK_WIDGET_CLASS(page_frame_parent_class)->draw(widget, cr);
  }
  // The child has the frame's whole allocation.
  cairo_surface_t* picture = widget_picture(child);
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  uint32_t corner = 0;
  if (width > 0 && height > 0) {
    // The last row starts height - 1 strides in, as a stride may be longer than the row's pixels.
    // An empty picture skips this and the filter gets 0.
    const unsigned char* row = cairo_image_surface_get_data(picture) + (height - 1) * cairo_image_surface_get_stride(picture);
    corner = reinterpret_cast<const uint32_t*>(row)[width - 1];
  }
  // A copy: the filter may set another.
  const FrameFilter filter = *frame->filter;
  cairo_save(cr);
  // Asked once per draw, and before `held` is read, so a picture the filter sets or drops here
  // already counts in this draw.
  if (filter(corner)) {
    cairo_set_source_surface(cr, picture, 0, 0);
  } else if (frame->held) {
    cairo_set_source_surface(cr, frame->held, 0, 0);
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  // Replaces what is there, alpha included: painted over instead, the transparent source would
  // change nothing. A held picture smaller than the frame leaves the rest transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
  return FALSE;
}

void finalize(GObject* object) {
  PageFrame* frame = G_TYPE_CHECK_INSTANCE_CAST(object, page_frame_get_type(), PageFrame);
  delete frame->filter;
  frame->filter = nullptr;
  if (frame->held) cairo_surface_destroy(frame->held);
  frame->held = nullptr;
  G_OBJECT_CLASS(page_frame_parent_class)->finalize(object);
}

void page_frame_class_init(PageFrameClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->draw = draw;
  widget->get_preferred_width = preferred_width;
  widget->get_preferred_height = preferred_height;
  widget->get_preferred_width_for_height = preferred_width_for_height;
  widget->get_preferred_height_for_width = preferred_height_for_width;
  widget->size_allocate = size_allocate;
}

void page_frame_init(PageFrame* frame) {
  // Without a window of its own, the frame's allocation is in its parent window's coordinates,
  // which is why the child can take the same x and y.
  gtk_widget_set_has_window(GTK_WIDGET(frame), FALSE);
  frame->width = frame->height = 1;
  frame->filter = nullptr;
  frame->held = nullptr;
  frame->child_shorter = false;
}

}  // namespace

GtkWidget* page_frame_new() { return GTK_WIDGET(g_object_new(page_frame_get_type(), nullptr)); }

void page_frame_set_size(GtkWidget* widget, int width, int height) {
  PageFrame* frame = as_frame(widget);
  if (frame->width == width && frame->height == height) return;
  frame->width = width;
  frame->height = height;
  gtk_widget_queue_resize(widget);
}

void page_frame_filter(GtkWidget* widget, FrameFilter filter) {
  PageFrame* frame = as_frame(widget);
  delete frame->filter;
  frame->filter = filter ? new FrameFilter(std::move(filter)) : nullptr;
  gtk_widget_queue_draw(widget);
}

void page_frame_resize_child_anew(GtkWidget* widget) {
  as_frame(widget)->child_shorter = true;
  gtk_widget_queue_resize(widget);
}

void page_frame_hold(GtkWidget* widget, cairo_surface_t* picture) {
  PageFrame* frame = as_frame(widget);
  // The new reference comes before the old one goes, so that passing the picture already held does
  // not free it in between.
  if (picture) cairo_surface_reference(picture);
  if (frame->held) cairo_surface_destroy(frame->held);
  frame->held = picture;
  gtk_widget_queue_draw(widget);
}

}  // namespace zarvel
