#include "platform/gtk/page_frame.h"

namespace zarvel {
namespace {

struct PageFrame {
  GtkBin parent;
  int width;
  int height;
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

void preferred_width_for_height(GtkWidget* widget, int, int* minimum, int* natural) {
  preferred_width(widget, minimum, natural);
}

void preferred_height_for_width(GtkWidget* widget, int, int* minimum, int* natural) {
  preferred_height(widget, minimum, natural);
}

void size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_size_allocate(child, allocation);
}

void page_frame_class_init(PageFrameClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = preferred_width;
  widget->get_preferred_height = preferred_height;
  widget->get_preferred_width_for_height = preferred_width_for_height;
  widget->get_preferred_height_for_width = preferred_height_for_width;
  widget->size_allocate = size_allocate;
}

void page_frame_init(PageFrame* frame) {
  gtk_widget_set_has_window(GTK_WIDGET(frame), FALSE);
  frame->width = frame->height = 1;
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

}  // namespace zarvel
