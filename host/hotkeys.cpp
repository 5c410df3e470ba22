#include "host/hotkeys.h"

#include <atomic>

#include "host/log.h"
#include "host/state.h"
#include "platform/json.h"

namespace zarvel {
namespace {

// The hotkey system the command path posts through; set by the hotkey
// thread before it publishes its id.
std::atomic<HotkeySystem*> g_post_target{nullptr};

void post_app_hotkeys_message(uint64_t thread_id, bool on) {
  HotkeySystem* hotkeys = g_post_target.load();
  if (!hotkeys) return;
  (void)hotkeys->post_thread_message(static_cast<uint32_t>(thread_id),
                                     ThreadMessage{WM_APP_HOTKEYS, on ? 1u : 0u, 0});
}

void emit_hotkey(AppHandle& app, const std::string& action) {
  std::string payload;
  if (dump_json(Json(action), &payload)) (void)app.emit("hotkey", payload);
}

}  // namespace

std::optional<std::string> hotkey_action(uint64_t id) {
  if (id == kToggleHotkeyId) return std::string("toggle");
  if (id >= kFirstAppHotkeyId && id < kFirstAppHotkeyId + 9) return "app-" + std::to_string(id - 10);
  return std::nullopt;
}

void register_app_hotkeys(HotkeyQueue& queue, bool on, bool& registered) {
  if (on == registered) return;
  std::string taken;
  for (int digit = 1; digit <= 9; ++digit) {
    int id = 10 + digit;
    if (on) {
      if (!queue.register_hotkey(id, kHotkeyModifiers, '0' + digit).ok()) {
        taken += (taken.empty() ? "" : ", ") + std::to_string(digit);
      }
    } else {
      // Also the ones whose registration failed: unregistering them is harmless.
      (void)queue.unregister_hotkey(id);
    }
  }
  if (!taken.empty()) {
    append_log_line("hotkey: Ctrl+Alt+[" + taken + "] already used by another app");
  }
  // A failed digit is not retried until the wanted state goes off and on.
  registered = on;
}

void run_hotkey_thread(AppHandle& app, HotkeySystem& hotkeys) {
  Result<std::unique_ptr<HotkeyQueue>> opened = hotkeys.open_thread_queue();
  if (!opened.ok()) return;
  HotkeyQueue& queue = *opened.value();

  if (!queue.register_hotkey(kToggleHotkeyId, kHotkeyModifiers, kVkSpace).ok()) {
    append_log_line("hotkey: Ctrl+Alt+Space is already used by another app");
  }

  // The queue exists before its id is published, so a request posted after
  // this point waits in it; one made before is read from APP_HOTKEYS below.
  g_post_target.store(&hotkeys);
  set_hotkey_message_poster(&post_app_hotkeys_message);
  HOTKEY_THREAD_ID.store(queue.thread_id());

  bool registered = false;
  register_app_hotkeys(queue, APP_HOTKEYS.load(), registered);

  while (std::optional<ThreadMessage> msg = queue.get_message()) {
    if (msg->message == WM_APP_HOTKEYS) {
      register_app_hotkeys(queue, msg->wparam != 0, registered);
    } else if (msg->message == kWmHotkey) {
      if (std::optional<std::string> action = hotkey_action(msg->wparam)) emit_hotkey(app, *action);
    }
  }
}

void hotkey_loop(AppHandlePtr app) {
  if (app) run_hotkey_thread(*app, system_hotkeys());
}

}  // namespace zarvel
