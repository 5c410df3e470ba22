// File drags over the web view. Our handlers run before WebKit's own (the
// signals run their class handler last) and let it go on, so the page's own
// drag handling keeps working; only a drop of files gets through, any other
// drop is refused here. GTK reports a leave right before every drop:
// the leave is held back until the loop is idle and dropped when a drop
// follows.
#include <gio/gio.h>

#include "platform/gtk/gtk_app.h"
#include "platform/page_scripts.h"

namespace zarvel {
namespace {

struct DragState {
  GtkApp* app = nullptr;
  bool active = false;
  bool entered = false;
  bool leave_pending = false;
  std::vector<std::string> paths;
  PhysicalPosition position;
};

PhysicalPosition physical(GtkWidget* widget, int x, int y) {
  int scale = gtk_widget_get_scale_factor(widget);
  return {x * scale, y * scale};
}

void report(DragState* s, DragDropKind kind) {
  const AppDefinition& def = s->app->definition();
  DragDropEvent e;
  e.kind = kind;
  if (kind == DragDropKind::kEnter || kind == DragDropKind::kDrop) e.paths = s->paths;
  e.position = s->position;
  if (def.drag_drop_handler) def.drag_drop_handler(s->app->shared_from_this(), e);
  (void)s->app->emit(drag_event_name(kind), drag_event_payload(s->paths, s->position));
}

void reset(DragState* s) {
  s->active = s->entered = s->leave_pending = false;
  s->paths.clear();
}

gboolean on_motion(GtkWidget* w, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* s = static_cast<DragState*>(data);
  s->leave_pending = false;
  s->active = true;
  s->position = physical(w, x, y);
  if (s->entered) report(s, DragDropKind::kOver);
  return FALSE;
}

void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer user) {
  auto* s = static_cast<DragState*>(user);
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  std::vector<std::string> paths;
  for (gchar** u = uris; *u; ++u) {
    if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
      paths.emplace_back(file);
      g_free(file);
    }
  }
  g_strfreev(uris);
  s->paths = std::move(paths);
  if (s->active && !s->entered && !s->paths.empty()) {
    s->entered = true;
    report(s, DragDropKind::kEnter);
  }
}

gboolean deliver_leave(gpointer data) {
  auto* s = static_cast<DragState*>(data);
  if (s->leave_pending) {
    if (s->entered) report(s, DragDropKind::kLeave);
    reset(s);
  }
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* s = static_cast<DragState*>(data);
  s->leave_pending = true;
  g_idle_add(deliver_leave, s);
}

gboolean on_drop(GtkWidget* w, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* s = static_cast<DragState*>(data);
  s->leave_pending = false;
  s->position = physical(w, x, y);
  bool files = s->entered;
  if (files) report(s, DragDropKind::kDrop);
  reset(s);
  if (files) return FALSE;
  // Anything but files (a link, text) never reaches WebKit's drop handling,
  // which would load a dropped link in place of the island.
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

void connect_drag_drop(GtkApp* app, GtkWidget* view) {
  auto* state = new DragState();  // lives as long as the view, i.e. the process
  state->app = app;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
}

}  // namespace zarvel
