// The notification-area icon, the user's fixed handle on a window that has
// no taskbar button and lets clicks fall through: its menu opens the panel,
// the settings, pauses the island, reloads the page, checks for updates and
// quits. Most choices go to the page as the one-shot event "tray"; "reload"
// and "quit" are handled here. An icon lost with its session bus is built
// again by the retry, once a tray host is there.
//
// Threads: the three handlers (menu, icon, lost) run on the event-loop
// thread; `build_tray` runs on any thread (the framework carries the work to
// the event loop); `tray_retry_loop` is a thread body of its own.
#pragma once

#include <string>
#include <vector>

#include "core/thread_start.h"
#include "platform/clock.h"
#include "platform/framework.h"

namespace zarvel {

inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kTrayTooltip = "zarvel notch";
inline constexpr int kTrayRetryAttempts = 60;
inline constexpr std::chrono::seconds kTrayRetryDelay{3};

// The menu, top to bottom.
extern const std::vector<TrayMenuEntry> TRAY_MENU;

// What the retry runs on: the clock it waits with and the starter of its
// thread. Both outlive every thread of the program.
struct TrayRetry {
  Clock* clock = nullptr;
  ThreadStarter start_thread;
};

// Builds the icon with its menu and handlers, and once it is shown sets
// "tray": true in the cached event "env"; fails with the framework's error
// (e.g. no tray host yet), leaving nothing behind. An icon lost later comes
// back through `retry` (`on_tray_lost`).
Status build_tray(const AppHandlePtr& app, const TrayRetry& retry);

void on_tray_menu_event(const AppHandlePtr& app, const std::string& item_id);
void on_tray_icon_event(const AppHandlePtr& app, const TrayIconEvent& event);

// The icon is gone with its session bus: says so in the log, sets "tray":
// false in "env" (the page stops offering what only the tray undoes) and
// starts `tray_retry_loop` on a thread of its own.
void on_tray_lost(const AppHandlePtr& app, const TrayRetry& retry);

// Tries `build_tray` every 3 s, at most 60 times. Logs only what changes:
// a miss unlike the one before it (the first is `first_miss`, which the
// caller has logged), the icon shown at last, and giving up.
void tray_retry_loop(AppHandlePtr app, const TrayRetry& retry, std::string first_miss);

}  // namespace zarvel
