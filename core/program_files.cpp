/*
 * Builds the names of files beside the executable, and words the failure to find it.
 */
#include "core/program_files.h"

#include "platform/text_case.h"
#include "platform/utf8.h"

namespace zarvel {

std::string exe_sibling_path(const std::string& exe, const std::string& suffix) {
  std::string name(after_last_path_separator(exe));
  // Measured before the fallback name and the UTF-8 repair, both of which can change the name's
  // length.
  std::string folder = exe.substr(0, exe.size() - name.size());
  if (name.empty()) name = "zarvel-vurev";
  return folder + utf8_lossy(name) + suffix;
}

Result<std::string> current_exe_path(Os& os) {
  Result<std::string> exe = os.executable_path();
  if (!exe.ok()) return Error{"couldn't find the app file: " + exe.error()};
  return exe;
}

}  // namespace zarvel
