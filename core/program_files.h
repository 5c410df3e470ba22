// The program's own file names that start-up and the self-update share: the
// running executable, its ".new"/".old" siblings, the update folder and the
// flag a copy started by the update is given. Below the features because
// both host/startup and desk/update use them.
//
// Pure except `current_exe_path`, which asks the Os; safe from any thread.
#pragma once

#include <string>

#include "platform/os.h"
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* kUpdatedFlag = "--updated";
inline constexpr const char* kUpdateFolderName = "zarvel-notch-update";

// `exe`'s folder joined with its file name followed by `suffix`; a path
// without a file name uses "zarvel-vurev". Accepts "/" and "\" as separators
// and touches no file.
std::string exe_sibling_path(const std::string& exe, const std::string& suffix);

// The running executable, or "couldn't find the app file: " + the system's text.
Result<std::string> current_exe_path(Os& os);

}  // namespace zarvel
