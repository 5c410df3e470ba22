// The page's web process can end under the host (a crash, the memory
// limit, the desktop's settings): the view is then blank for good and the
// window would go on taking clicks wherever the island was. Recovery:
// click-through at once, the host told (it forgets the hit rectangle and
// logs), and the page loaded again within the reload budget, once the
// desktop's settings are ones a new web process can take.
#include <chrono>
#include <memory>
#include <string>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/kept_object.h"
#include "platform/gtk/settings_gate.h"
#include "platform/gtk/settings_readable.h"
#include "platform/reload_budget.h"

namespace zarvel {
namespace {

struct PageRecovery {
  GtkApp* app;
  std::string url;
  ReloadBudget budget;
  bool waiting = false;  // for settings a new web process can take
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

void free_recovery(gpointer data, GClosure*) { delete static_cast<RecoveryPtr*>(data); }

}  // namespace

void connect_page_recovery(GtkApp* app, WebKitWebView* view, const std::string& page_url) {
  g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                        new RecoveryPtr(std::make_shared<PageRecovery>(PageRecovery{app, page_url, ReloadBudget()})), free_recovery, GConnectFlags(0));
}

}  // namespace zarvel
