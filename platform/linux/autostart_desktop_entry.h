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
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* kAutostartDesktopFileName = "zarvel-notch.desktop";

// Splits a Run command into its arguments as Windows does: blanks separate
// them except inside double quotes, the quotes themselves are dropped, and a
// backslash before a quote makes it a literal one (2n backslashes there
// stand for n).
std::vector<std::string> split_run_command(const std::string& command);

// The Exec line's value for those arguments, each quoted as desktop entries
// require; nothing when there is no program or an argument holds a
// control character.
std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args);

// The desktop entry for a Run value and its StartupApproved data (either
// missing); nothing when no entry should exist. Fails when an entry should
// exist but its command cannot be written as an Exec line (a control
// character in it: the desktop entry rules allow none).
inline constexpr const char* kAutostartCommandNotWritable =
    "The program cannot be started at sign-in from a path that holds a control character.";
Result<std::optional<std::string>> autostart_desktop_entry(const std::optional<RegistryValue>& run,
                                                           const std::optional<RegistryValue>& approved);

}  // namespace zarvel
