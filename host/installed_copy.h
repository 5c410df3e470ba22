// Whether this copy of the program was installed by the system's package
// manager (its updates run the downloaded installer) or is a portable copy
// (its updates replace the executable in place). On this platform a copy is
// installed when dpkg owns its executable.
//
// Blocking: it runs dpkg and waits for its answer, so it belongs on a
// blocking-pool thread, never on the event loop. Safe from any thread.
#pragma once

#include <chrono>
#include <string>

#include "platform/os.h"
#include "platform/process.h"

namespace zarvel {

// dpkg reads its whole file list for one question; on a busy machine that
// takes a good part of a second.
inline constexpr std::chrono::milliseconds kPackageQueryTimeout{5'000};

// True only when the package manager says it owns the executable. Every
// failure (no path, no dpkg, no answer in time) counts as portable.
bool app_is_installed(Os& os, ProcessLauncher& processes);

// `path` as `dpkg -S` matches it literally: its pattern characters (* ? [ \)
// escaped, so that a folder named "apps [old]" is not read as a pattern that
// names other files.
std::string dpkg_literal_path(const std::string& path);

}  // namespace zarvel
