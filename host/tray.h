// The notification-area icon, the user's fixed handle on a window that has
// no taskbar button and lets clicks fall through: its menu opens the panel,
// the settings, pauses the island, reloads the page, checks for updates and
// quits. Most choices go to the page as the one-shot event "tray"; "reload"
// and "quit" are handled here.
//
// Threads: the two handlers run on the event-loop thread; `build_tray` runs
// on any thread (the framework carries the work to the event loop);
// `tray_retry_loop` is a thread body of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/framework.h"

namespace zarvel {

inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kTrayTooltip = "zarvel notch";
inline constexpr int kTrayRetryAttempts = 60;
inline constexpr std::chrono::seconds kTrayRetryDelay{3};

// The menu, top to bottom.
extern const std::vector<TrayMenuEntry> TRAY_MENU;

// Builds the icon with its menu and handlers, and once it is shown sets
// "tray": true in the cached event "env"; fails with the framework's error
// (e.g. no tray host yet), leaving nothing behind.
Status build_tray(const AppHandlePtr& app);

void on_tray_menu_event(const AppHandlePtr& app, const std::string& item_id);
void on_tray_icon_event(const AppHandlePtr& app, const TrayIconEvent& event);

// Tries `build_tray` every 3 s, at most 60 times. Logs only what changes:
// a miss unlike the one before it (the first is `first_miss`, which setup
// has logged), the icon shown at last, and giving up.
void tray_retry_loop(AppHandlePtr app, Clock& clock, std::string first_miss);

}  // namespace zarvel
