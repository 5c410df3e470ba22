// Files dragged out of the window as a GTK drag of "text/uri-list" from a
// widget of its own, so that the web view's own drag handling never sees it.
// GTK ends the drag on the button's release (a drop) or on Esc (a cancel),
// and reports every end as "drag-end", a failed one with "drag-failed" first.
// The drag shows a small tile of our own drawing: GTK's default drag icon is
// a themed image, and a machine without the image loaders aborts on it.
#include "platform/drag_source.h"

#include <gtk/gtk.h>

#include <memory>

namespace zarvel {
namespace {

struct ActiveDrag {
  std::vector<std::string> uris;
  std::function<void(bool)> on_end;
  bool failed = false;
};

class GtkFileDragSource : public FileDragSource {
 public:
  Status begin(const std::vector<std::string>& paths, std::function<void(bool)> on_end) override {
    if (!widget_) {
      widget_ = gtk_invisible_new();
      gtk_widget_show(widget_);
      g_signal_connect(widget_, "drag-begin", G_CALLBACK(on_begin), nullptr);
      g_signal_connect(widget_, "drag-data-get", G_CALLBACK(on_data_get), this);
      g_signal_connect(widget_, "drag-failed", G_CALLBACK(on_failed), this);
      g_signal_connect(widget_, "drag-end", G_CALLBACK(on_end_signal), this);
    }
    auto drag = std::make_unique<ActiveDrag>();
    for (const auto& p : paths) {
      GError* error = nullptr;
      gchar* uri = g_filename_to_uri(p.c_str(), nullptr, &error);
      if (!uri) {
        g_clear_error(&error);
        continue;
      }
      drag->uris.emplace_back(uri);
      g_free(uri);
    }
    if (drag->uris.empty()) return Error{"file not found"};
    drag->on_end = std::move(on_end);

    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    if (active_) finish(false);  // a drag still open when the next starts has ended
    active_ = std::move(drag);
    GdkDragContext* context =
        gtk_drag_begin_with_coordinates(widget_, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!context) {
      active_.reset();
      return Error{"the drag could not start"};
    }
    return Status::Ok();
  }

 private:
  static void on_begin(GtkWidget*, GdkDragContext* context, gpointer) {
    constexpr int kEdge = 28;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEdge, kEdge);
    cairo_t* cr = cairo_create(tile);
    cairo_set_source_rgba(cr, 0.95, 0.95, 0.97, 0.9);
    cairo_rectangle(cr, 4, 2, kEdge - 8, kEdge - 4);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_set_device_offset(tile, -kEdge / 2.0, -kEdge / 2.0);
    gtk_drag_set_icon_surface(context, tile);
    cairo_surface_destroy(tile);
  }

  static void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
    auto* s = static_cast<GtkFileDragSource*>(self);
    if (!s->active_) return;
    std::vector<gchar*> uris;
    for (auto& u : s->active_->uris) uris.push_back(u.data());
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(data, uris.data());
  }

  static gboolean on_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer self) {
    auto* s = static_cast<GtkFileDragSource*>(self);
    if (s->active_) s->active_->failed = true;
    return TRUE;  // no "snap back" animation of the drag icon
  }

  static void on_end_signal(GtkWidget*, GdkDragContext* context, gpointer self) {
    auto* s = static_cast<GtkFileDragSource*>(self);
    if (!s->active_) return;
    s->finish(!s->active_->failed && gdk_drag_context_get_selected_action(context) != 0);
  }

  void finish(bool dropped) {
    std::unique_ptr<ActiveDrag> done = std::move(active_);
    if (done->on_end) done->on_end(dropped);
  }

  GtkWidget* widget_ = nullptr;
  std::unique_ptr<ActiveDrag> active_;
};

}  // namespace

std::unique_ptr<FileDragSource> make_gtk_file_drag_source() { return std::make_unique<GtkFileDragSource>(); }

}  // namespace zarvel
