// The page's web process can end under the host (a crash, the memory
// limit, the desktop's settings): the view is then blank for good and the
// window would go on taking clicks wherever the island was. Recovery:
// click-through at once, the host told (it forgets the hit rectangle and
// logs), and the page loaded again within the reload budget, once the
// desktop's settings are ones a new web process can take.
//
// A new web process numbers its drawing surface and buffers from 1 again,
// and WebKit's view (2.50) keeps the ended process's buffers where the
// surface's number is the same: it can show frames the ended process drew
// (mid-way through the start-up card, or empty ones) in place of the new
// process's, the window blank for good, until the new process draws into
// buffers numbered past the old ones, which a new size of the view brings.
// So for a while after the page is loaded again, a view that shows
// nothing at all is given a new size.
#include <chrono>
#include <memory>
#include <string>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/kept_object.h"
#include "platform/gtk/loop_later.h"
#include "platform/gtk/page_frame.h"
#include "platform/gtk/settings_gate.h"
#include "platform/gtk/settings_readable.h"
#include "platform/gtk/widget_picture.h"
#include "platform/reload_budget.h"

namespace zarvel {
namespace {

// How often and how long a page loaded again is watched for a blank view:
// the page draws its island from its first frame, and the stale frames
// can come back after a first size change, while the page still animates.
constexpr unsigned kBlankCheckMs = 500;
constexpr unsigned kBlankChecks = 30;

struct PageRecovery {
  GtkApp* app;
  std::string url;
  ReloadBudget budget;
  bool waiting = false;  // for settings a new web process can take
  bool ended = false;    // a web process ended since the page last loaded
  unsigned watch = 0;    // numbers the watches for a blank view; a new one ends the last
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the program";
  }
  return "ended";
}

// Kept by the signal's closure, and by a wait for settings while one lasts.
using RecoveryPtr = std::shared_ptr<PageRecovery>;

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  RecoveryPtr recovery = *static_cast<RecoveryPtr*>(data);
  recovery->ended = true;
  GtkApp* app = recovery->app;
  if (std::shared_ptr<Window> window = app->get_window("main")) {
    (void)window->set_input_island(std::nullopt);
    (void)window->set_ignore_cursor_events(true);
  }
  SettingsGate& gate = app->settings_gate();
  const Clock::TimePoint now = std::chrono::steady_clock::now();
  RunEvent ended{RunEventKind::kPageEnded, 0};
  ended.page_end_reason = reason_text(reason);
  // A write not yet read here may be what the web process met: counted as
  // a refusal, as a write passed over is.
  const bool unsettled = gate.announcements_queued() || !gate.verdict_now().ok();
  ended.page_ended_on_settings = ended_on_settings(now, unsettled, gate.last_refusal());
  ended.page_reloading = recovery->budget.take(now, ended.page_ended_on_settings);
  app->report_run_event(ended);
  if (!ended.page_reloading || recovery->waiting) return;
  recovery->waiting = when_settings_taken(gate, [recovery, view = kept_object(view)] {
    recovery->waiting = false;
    webkit_web_view_load_uri(view.get(), recovery->url.c_str());
  });
  if (recovery->waiting) app->report_run_event(RunEvent{.kind = RunEventKind::kPageWaitsForSettings});
}

// A view shown blank is given a new size by its page frame.
void watch_for_blank_view(const RecoveryPtr& recovery, std::shared_ptr<WebKitWebView> view, unsigned watch,
                          unsigned checks_left) {
  if (recovery->watch != watch || checks_left == 0) return;
  GtkWidget* widget = GTK_WIDGET(view.get());
  if (gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_height(widget) > 1) {
    cairo_surface_t* picture = widget_picture(widget);
    if (!first_pixel_with_alpha(picture, 1)) page_frame_resize_child_anew(gtk_widget_get_parent(widget));
    cairo_surface_destroy(picture);
  }
  run_on_loop_later(kBlankCheckMs, [recovery, view = std::move(view), watch, checks_left] {
    watch_for_blank_view(recovery, view, watch, checks_left - 1);
  });
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  RecoveryPtr recovery = *static_cast<RecoveryPtr*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !recovery->ended) return;
  recovery->ended = false;
  watch_for_blank_view(recovery, kept_object(view), ++recovery->watch, kBlankChecks);
}

void free_recovery(gpointer data, GClosure*) { delete static_cast<RecoveryPtr*>(data); }

}  // namespace

void connect_page_recovery(GtkApp* app, WebKitWebView* view, const std::string& page_url) {
  auto recovery = std::make_shared<PageRecovery>(PageRecovery{app, page_url, ReloadBudget()});
  g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), new RecoveryPtr(recovery),
                        free_recovery, GConnectFlags(0));
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new RecoveryPtr(recovery), free_recovery,
                        GConnectFlags(0));
}

}  // namespace zarvel
