// The global hotkeys: Ctrl+Alt+Space for the panel, always, and Ctrl+Alt+1
// to 9 for the Quick Launch entries while `APP_HOTKEYS` is on. A worker
// thread owns the registrations and their queue, and reports every press as
// the event "hotkey"; the command `set_app_hotkeys` wakes it through the
// hotkey system when the wanted state changes.
//
// Threads: everything here runs on the hotkey thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/framework.h"
#include "platform/hotkeys.h"

namespace zarvel {

inline constexpr int kToggleHotkeyId = 1;
inline constexpr int kFirstAppHotkeyId = 11;  // Ctrl+Alt+1; ids 11 to 19
inline constexpr uint32_t kHotkeyModifiers = kModAlt | kModControl | kModNoRepeat;

// The payload of "hotkey" for a hotkey id: "toggle", "app-1".."app-9", or
// nothing for any other id.
std::optional<std::string> hotkey_action(int id);

// Registers (on) or unregisters (off) ids 11 to 19 unless `registered`
// already says so; logs the digits whose keys another program holds.
// `registered` follows `on` even when some registrations failed.
void register_app_hotkeys(HotkeyQueue& queue, bool on, bool& registered);

// The thread body; returns when its queue ends.
void run_hotkey_thread(AppHandle& app, HotkeySystem& hotkeys);


}  // namespace zarvel
