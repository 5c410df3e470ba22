#include "host/tray.h"

#include "core/event_cache.h"
#include "core/exit.h"
#include "core/log.h"
#include "core/win.h"
#include "platform/json.h"

namespace zarvel {

const std::vector<TrayMenuEntry> TRAY_MENU = {
    {"open", "Open notch", false},
    {"settings", "Settings", false},
    {"pause", "Pause / resume notch", false},
    {"reload", "Reload view", false},
    {"updates", "Check for updates", false},
    {"", "", true},
    {"quit", "Quit", false},
};

namespace {

void emit_tray(const AppHandlePtr& app, const std::string& action) {
  std::string payload;
  if (dump_json(Json(action), &payload)) (void)app->emit("tray", payload);
}

}  // namespace

Status build_tray(const AppHandlePtr& app, const TrayRetry& retry) {
  TraySpec spec;
  spec.id = kTrayId;
  spec.tooltip = kTrayTooltip;
  spec.menu = TRAY_MENU;
  // The icon lives as long as the application, which owns it: a weak
  // reference keeps the two from holding each other.
  std::weak_ptr<AppHandle> weak = app;
  spec.on_menu = [weak](const std::string& id) {
    if (AppHandlePtr a = weak.lock()) on_tray_menu_event(a, id);
  };
  spec.on_icon = [weak](const TrayIconEvent& event) {
    if (AppHandlePtr a = weak.lock()) on_tray_icon_event(a, event);
  };
  spec.on_lost = [weak, retry] {
    if (AppHandlePtr a = weak.lock()) on_tray_lost(a, retry);
  };
  spec.icon = app->default_window_icon();
  Status built = app->build_tray(spec);
  // The page offers to pause only where the tray can resume.
  if (built.ok()) emit_cached_field(app, "env", "tray", true);
  return built;
}

void on_tray_menu_event(const AppHandlePtr& app, const std::string& item_id) {
  if (item_id == "quit") {
    stop_brightness_helper();
    app_exit(app, 0);
  } else if (item_id == "reload") {
    // The reloaded page calls app_ready, which replays the cached events.
    if (std::shared_ptr<Window> window = main_window(app)) (void)window->eval("location.reload()");
  } else {
    emit_tray(app, item_id);
  }
}

void on_tray_icon_event(const AppHandlePtr& app, const TrayIconEvent& event) {
  // Only the release of a left click opens the panel; the press, other
  // buttons, double clicks and pointer movement are ignored.
  if (event.kind == TrayIconEventKind::kClick && event.button == MouseButton::kLeft &&
      event.state == MouseButtonState::kUp) {
    emit_tray(app, "open");
  }
}

void on_tray_lost(const AppHandlePtr& app, const TrayRetry& retry) {
  const std::string lost = "the icon is gone with the session bus";
  append_log_line("tray: " + lost);
  emit_cached_field(app, "env", "tray", false);
  Status started = retry.start_thread([app, retry, lost] { tray_retry_loop(app, retry, lost); });
  if (!started.ok()) append_log_line("tray: no retry: " + started.error());
}

void tray_retry_loop(AppHandlePtr app, const TrayRetry& retry, std::string first_miss) {
  // A desktop without a tray host answers the same for minutes: one line
  // says so, not one per attempt.
  std::string last_miss = std::move(first_miss);
  for (int attempt = 1; attempt <= kTrayRetryAttempts; ++attempt) {
    retry.clock->sleep(kTrayRetryDelay);
    Status built = build_tray(app, retry);
    if (built.ok()) {
      append_log_line("tray retry: the icon is shown (attempt " + std::to_string(attempt) + ")");
      return;
    }
    if (built.error() != last_miss) append_log_line("tray retry: " + built.error());
    last_miss = built.error();
  }
  append_log_line("tray retry: giving up after " + std::to_string(kTrayRetryAttempts) + " attempts");
}

}  // namespace zarvel
