#include "app/dispatch.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "app/async_commands.h"
#include "app/inline_commands.h"
#include "config/application_config.h"
#include "core/command_args.h"
#include "core/exit.h"
#include "core/over_full_screen.h"
#include "core/state.h"
#include "core/win.h"
#include "desk/apps.h"
#include "desk/clipboard.h"
#include "desk/shelf.h"
#include "host/autostart.h"
#include "host/cursor.h"
#include "host/installed_copy.h"
#include "host/keyboard_focus.h"
#include "monitors/meeting.h"
#include "platform/json.h"
#include "platform/services.h"

namespace zarvel {
namespace {

using Handler = void (*)(const PlatformServices&, const Invoke&);

void app_version(const PlatformServices& env, const Invoke& invoke) { invoke.resolve(Json(app_version_text())); }

void reply_status(const Invoke& invoke, const Status& status) {
  if (!status.ok()) return invoke.reject(status.error());
  invoke.resolve(Json(nullptr));
}

void file_info(const PlatformServices& env, const Invoke& invoke) {
  auto paths = arg_text_list(invoke, "paths");
  if (!paths.ok()) return invoke.reject(paths.error());
  invoke.resolve(describe_files(*env.files, paths.value()));
}

void open_path(const PlatformServices& env, const Invoke& invoke) {
  auto path = arg_text(invoke, "path");
  if (!path.ok()) return invoke.reject(path.error());
  reply_status(invoke, env.file_shell->open(path.value(), open_failure_teller(invoke.app(), path.value())));
}

void reveal_path(const PlatformServices& env, const Invoke& invoke) {
  auto path = arg_text(invoke, "path");
  if (!path.ok()) return invoke.reject(path.error());
  reply_status(invoke, env.file_shell->reveal(path.value(), open_failure_teller(invoke.app(), path.value())));
}

void shelf_drag(const PlatformServices& env, const Invoke& invoke) {
  if (!invoke.app()) return invoke.reject(missing_app_error(invoke));
  auto paths = arg_text_list(invoke, "paths");
  if (!paths.ok()) return invoke.reject(paths.error());
  reply_status(invoke, start_shelf_drag(*env.drag_source, *env.files, invoke.app(), std::move(paths).value()));
}

// A path's stat or a look along PATH: quick enough for the event loop.
void launch_target_found(const PlatformServices& env, const Invoke& invoke) {
  auto target = arg_text(invoke, "target");
  if (!target.ok()) return invoke.reject(target.error());
  invoke.resolve(Json(env.apps->found(target.value())));
}

void app_installed(const PlatformServices& env, const Invoke& invoke) { INSTALLED_COPY.answer(env, invoke); }

// A command that turns something on or off: it reads "on", stores it in its
// flag, does its follow-up and answers null. One that needs the window asks
// for the application handle before reading "on".
struct Switch {
  std::string_view command;
  std::atomic<bool>* flag;  // null: the follow-up keeps the state itself
  void (*follow_up)(const PlatformServices& env, const AppHandlePtr& app, bool on);  // null: none
  bool needs_app = false;
};

void wake_hotkey_thread(const PlatformServices& env, const AppHandlePtr&, bool on) {
  // Woken on every call, also without a change: the hotkey thread ignores
  // a repeated state, and a thread not yet running reads the flag at start.
  env.hotkeys->wake_with_app_hotkeys(on);
}

void keep_window_on_top(const PlatformServices& env, const AppHandlePtr& app, bool on) {
  if (auto window = main_window(app)) (void)window->set_always_on_top(on);
  follow_always_on_top(app);
  if (on) reassert_topmost(*env.desktop, app);
}

void keep_clip_images(const PlatformServices&, const AppHandlePtr&, bool on) { set_clip_images_on(on); }

constexpr Switch kSwitches[] = {
    {"sys_detail", &SYS_DETAIL, nullptr},
    {"set_drag_capture", &DRAG_CAPTURE, nullptr},
    {"set_app_hotkeys", &APP_HOTKEYS, wake_hotkey_thread},
    {"set_always_on_top", &ALWAYS_ON_TOP, keep_window_on_top, /*needs_app=*/true},
    {"clip_images", nullptr, keep_clip_images},
};

void switch_command(const PlatformServices& env, const Invoke& invoke) {
  const Switch* sw = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                  [&](const Switch& s) { return s.command == invoke.command(); });
  if (sw->needs_app && !invoke.app()) {
    return invoke.reject(missing_app_error(invoke));
  }
  auto on = arg_bool(invoke, "on");
  if (!on.ok()) return invoke.reject(on.error());
  if (sw->flag) sw->flag->store(on.value());
  if (sw->follow_up) sw->follow_up(env, invoke.app(), on.value());
  invoke.resolve(Json(nullptr));
}

// Every command of the program.
const std::unordered_map<std::string_view, Handler>& command_table() {
  static const std::unordered_map<std::string_view, Handler> table = [] {
    std::unordered_map<std::string_view, Handler> t = {
      // Answered here (inline_commands.h).
      {"app_ready", app_ready},
      {"keyboard_focus", keyboard_focus},
      {"media_cmd", media_cmd},
      {"volume_set", volume_set},
      {"volume_mute", volume_mute},
      {"mic_mute", mic_mute},
      {"clip_set", clip_set},
      {"clip_forget", clip_forget},
      // Bodies of other units.
      {"quit_app", quit_app},
      {"app_version", app_version},
      {"autostart_get", autostart_get},
      {"autostart_set", autostart_set},
      {"set_hit_rect", set_hit_rect},
      {"meeting_action", meeting_action},
      {"file_info", file_info},
      {"open_path", open_path},
      {"reveal_path", reveal_path},
      {"shelf_drag", shelf_drag},
      {"launch_target_found", launch_target_found},
      // Found out once per process (installed_copy.h).
      {"app_installed", app_installed},
    };
    // The on/off switches (kSwitches above).
    for (const Switch& sw : kSwitches) t.emplace(sw.command, switch_command);
    // The tasks on the blocking pool (async_commands.h).
    for (const AsyncCommand& command : async_commands()) t.emplace(command.name, start_async_command);
    return t;
  }();
  return table;
}

}  // namespace

bool dispatch_command(const PlatformServices& env, Invoke invoke) {
  const auto& table = command_table();
  auto it = table.find(invoke.command());
  if (it == table.end()) return false;
  it->second(env, invoke);
  return true;
}

}  // namespace zarvel
