// The file dialog of the desktop: GTK's native chooser, which goes through
// the desktop portal where one runs and is GTK's own dialog otherwise.
#include "platform/file_picker.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>

namespace zarvel {
namespace {

struct PickRequest {
  std::string title;
  std::promise<std::vector<std::string>> answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PickRequest> request(static_cast<PickRequest*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      paths.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  g_object_unref(dialog);
  request->answer.set_value(std::move(paths));
}

// The program's own visible top-level window: the island's.
GtkWindow* program_window() {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !found; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(window))) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

gboolean show_dialog(gpointer data) {
  auto* request = static_cast<PickRequest*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request->title.c_str(), nullptr,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
  // The overlay stays above every window: the dialog belongs to it, so the
  // window manager keeps it above the island, which waits for its answer.
  if (GtkWindow* parent = program_window()) gtk_native_dialog_set_transient_for(GTK_NATIVE_DIALOG(dialog), parent);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

class GtkFilePicker : public FilePicker {
 public:
  Result<std::vector<std::string>> pick(const std::string& title) override {
    if (g_main_context_is_owner(g_main_context_default())) {
      return Error{"the file dialog cannot wait on the event-loop thread"};
    }
    auto* request = new PickRequest{title, {}};
    std::future<std::vector<std::string>> chosen = request->answer.get_future();
    g_idle_add(show_dialog, request);
    return chosen.get();
  }
};

}  // namespace

std::unique_ptr<FilePicker> make_gtk_file_picker() { return std::make_unique<GtkFilePicker>(); }

}  // namespace zarvel
