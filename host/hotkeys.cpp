#include "host/hotkeys.h"

#include "core/log.h"
#include "core/state.h"
#include "platform/json.h"

namespace zarvel {
namespace {

void emit_hotkey(AppHandle& app, const std::string& action) {
  std::string payload;
  if (dump_json(Json(action), &payload)) (void)app.emit("hotkey", payload);
}

}  // namespace

std::optional<std::string> hotkey_action(int id) {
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
  Result<std::unique_ptr<HotkeyQueue>> opened = hotkeys.open_queue();
  if (!opened.ok()) return;
  HotkeyQueue& queue = *opened.value();

  if (!queue.register_hotkey(kToggleHotkeyId, kHotkeyModifiers, kKeySpace).ok()) {
    append_log_line("hotkey: Ctrl+Alt+Space is already used by another app");
  }

  // The queue exists before the wanted state is read: a change made before
  // this point is in APP_HOTKEYS, one made after it wakes the queue.
  bool registered = false;
  register_app_hotkeys(queue, APP_HOTKEYS.load(), registered);

  while (std::optional<HotkeyEvent> event = queue.next()) {
    if (event->kind == HotkeyEvent::Kind::kAppHotkeys) {
      register_app_hotkeys(queue, event->on, registered);
    } else if (std::optional<std::string> action = hotkey_action(event->id)) {
      emit_hotkey(app, *action);
    }
  }
}

}  // namespace zarvel
