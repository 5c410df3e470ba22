// The desktop's autostart folder stands in for the Run key on Linux: while
// the sign-in entry is there and not switched off, a desktop entry in that
// folder starts the same command at sign-in.
//
// Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace zarvel {

inline constexpr const char* kAutostartDesktopFileName = "zarvel-notch.desktop";

// Splits a Run command into its arguments: blanks separate them except
// inside double quotes, and the quotes themselves are dropped.
std::vector<std::string> split_run_command(const std::string& command);

// The Exec line's value for those arguments, each quoted as desktop entries
// require; nothing when there is no program or an argument holds a
// control character.
std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args);

// The desktop entry for a Run value and its StartupApproved data (either
// missing); nothing when no entry should exist.
std::optional<std::string> autostart_desktop_entry(const std::optional<RegistryValue>& run,
                                                   const std::optional<RegistryValue>& approved);

}  // namespace zarvel
