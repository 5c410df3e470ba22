// The global hotkeys: Ctrl+Alt+Space for the panel, always, and Ctrl+Alt+1
// to 9 for the Quick Launch entries while `APP_HOTKEYS` is on. A worker
// thread owns the registrations (presses arrive in the queue of the thread
// that registered them) and reports every press as the event "hotkey".
//
// Threads: `hotkey_loop` is the body of the hotkey thread; everything else
// here runs on that thread, except `post_app_hotkeys_message`, which is the
// poster the command path calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/framework.h"
#include "platform/hotkeys.h"

namespace zarvel {

// Posted to the hotkey thread: wparam not 0 turns the digit hotkeys on, 0 off.
inline constexpr uint32_t WM_APP_HOTKEYS = kWmApp + 1;

inline constexpr int kToggleHotkeyId = 1;
inline constexpr int kFirstAppHotkeyId = 11;  // Ctrl+Alt+1; ids 11 to 19
inline constexpr uint32_t kHotkeyModifiers = kModAlt | kModControl | kModNoRepeat;

// The payload of "hotkey" for a hotkey id: "toggle", "app-1".."app-9", or
// nothing for any other id.
std::optional<std::string> hotkey_action(uint64_t id);

// Registers (on) or unregisters (off) ids 11 to 19 unless `registered`
// already says so; logs the digits whose keys another program holds.
// `registered` follows `on` even when some registrations failed.
void register_app_hotkeys(HotkeyQueue& queue, bool on, bool& registered);

// The thread body over a given hotkey system; returns when its queue ends.
void run_hotkey_thread(AppHandle& app, HotkeySystem& hotkeys);

// Thread body: `run_hotkey_thread` over the system's hotkeys.
void hotkey_loop(AppHandlePtr app);

}  // namespace zarvel
