// The sign-in entry "zarvel notch", whose command starts this program with
// "--autostart", as the desktop keeps it (platform/autostart_store.h): read
// for `autostart_get`, written for `autostart_set`, and repaired by setup
// when the program has moved. The desktop's settings can switch the entry
// off or delete it at any time, so every answer is read from the entry.
//
// Called on the event-loop thread (commands and setup). Every function works
// on the autostart entry and the executable of the `PlatformServices` it is
// given.
#pragma once

#include <optional>
#include <string>

#include "platform/framework.h"
#include "platform/result.h"
#include "platform/services.h"

namespace zarvel {

inline constexpr const char* kAutostartFlag = "--autostart";
inline constexpr const char* kAutostartNotKept = "The desktop did not keep the startup entry";

// "\"<executable path>\" --autostart", or the system's error text.
Result<std::string> autostart_command(const PlatformServices& env);

// True when the entry exists with a command and is not switched off.
bool autostart_enabled(const PlatformServices& env);

// Switches the entry on (written with this program's command, switched on)
// or off (deleted); fails with the error text the command replies with.
Status set_autostart(const PlatformServices& env, bool on);

// Command bodies (arguments already checked by the dispatcher).
void autostart_get(const PlatformServices& env, const Invoke& invoke);
void autostart_set(const PlatformServices& env, const Invoke& invoke);

// Setup's repair: rewrites an entry whose command names a program that no
// longer exists, or one without the flag, keeping the user's on/off switch;
// never creates an entry. Silent on failure.
void repair_autostart_entry(const PlatformServices& env);

}  // namespace zarvel
