// The sign-in entry: the Run value "zarvel notch", whose command starts this
// program with "--autostart", and its StartupApproved switch, which the
// desktop's list of startup apps flips when the user turns the entry off.
// Read for `autostart_get`, written for `autostart_set`, and repaired by setup
// when the program has moved.
//
// Called on the event-loop thread (commands and setup). Every function works
// through `autostart_env()`, which tests replace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/registry.h"
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* kAutostartValueName = "zarvel notch";
inline constexpr const char* kAutostartFlag = "--autostart";
inline constexpr const char* kAutostartNotKept = "Windows did not keep the startup entry";

// What the entry's logic reaches outside itself.
struct AutostartEnv {
  Registry* registry = nullptr;
  // The running executable's full path as the system reports it (raw
  // bytes), or the system's error text.
  std::function<Result<std::string>()> executable_path;
  // Whether anything exists at the path.
  std::function<bool(const std::string&)> path_exists;
};

const AutostartEnv& autostart_env();
// Replaces the environment until called again with null.
void set_autostart_env_for_testing(const AutostartEnv* env);

// "\"<executable path>\" --autostart", or the system's error text.
Result<std::string> autostart_command();

// The Run value's text; nothing when missing, not a string type, or blank.
std::optional<std::string> read_run_value();

// True when a Run value exists and the StartupApproved data, if any, does
// not mark it switched off (an odd first byte).
bool autostart_enabled();

Status write_startup_value(RegistryKey& key, const std::vector<uint8_t>& data, uint32_t type);
Status delete_startup_value(RegistryKey& key);

// Switches the entry on or off; fails with the error text the command
// replies with.
Status set_autostart(bool on);

// Command bodies (arguments already checked by the dispatcher).
void autostart_get(const Invoke& invoke);
void autostart_set(const Invoke& invoke);

// Setup's repair: rewrites a Run value that names a program that no longer
// exists, or one without the flag; never creates one. Silent on failure.
void repair_autostart_entry();

}  // namespace zarvel
