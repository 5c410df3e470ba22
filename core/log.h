// The host's log file: one line per message, appended to "zarvel-vurev.log"
// in the folder `main` names (the temporary folder), opened and closed for
// every message.
//
// Safe from any thread, also before the application exists. Never reports a
// failure: a line that cannot be written is lost, and so is every line
// before `set_log_folder`.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace zarvel {

inline constexpr const char* kLogFileName = "zarvel-vurev.log";

void append_log_line(const std::string& message);

// From now on lines go to kLogFileName in `folder`, written through `files`,
// which must outlive every later line; nowhere when `files` is null.
void set_log_folder(Files* files, const std::string& folder);

// The file lines go to now; nothing while they go nowhere.
std::optional<std::string> log_file_path();

}  // namespace zarvel
