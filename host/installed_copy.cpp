#include "host/installed_copy.h"

namespace zarvel {

std::string dpkg_literal_path(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool app_is_installed(Os& os, ProcessLauncher& processes) {
  auto exe = os.executable_path();
  if (!exe.ok()) return false;
  // dpkg -S exits with 0 when a package owns the path and 1 when none does.
  auto ran = processes.run_and_wait({"dpkg", {"-S", dpkg_literal_path(exe.value())}, true}, kPackageQueryTimeout);
  return ran.ok() && ran.value() == 0;
}

}  // namespace zarvel
