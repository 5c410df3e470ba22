/*
 * Answers ownership by scanning dpkg's text files line by line: first the package lists, then the
 * diversions. Lines are compared whole, so neither a prefix nor a pattern matches.
 */
#include "platform/linux/dpkg_package_files.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace zarvel {
namespace {

namespace fs = std::filesystem;

bool file_has_line(const fs::path& file, const std::string& line) {
  std::ifstream in(file);
  std::string read;
  while (std::getline(in, read)) {
    if (read == line) return true;
  }
  return false;
}

// The diversions file holds three lines per diversion (from, to, package):
// the path is owned as either of the first two.
bool diverted_from_or_to(const fs::path& file, const std::string& path) {
  std::ifstream in(file);
  std::string read;
  for (int n = 0; std::getline(in, read); ++n) {
    if (n % 3 != 2 && read == path) return true;
  }
  return false;
}

}  // namespace

DpkgPackageFiles::DpkgPackageFiles(fs::path admin_dir) : admin_dir_(std::move(admin_dir)) {}

Result<bool> DpkgPackageFiles::owns(const std::string& path) {
  std::error_code ec;
  fs::directory_iterator lists(admin_dir_ / "info", ec);
  // An unreadable info folder is an error, not "unowned"; a missing diversions file just matches
  // nothing.
  if (ec) return Error{"the dpkg database can't be read: " + ec.message()};
  if (path.empty() || path.find('\n') != std::string::npos) return false;
  for (const fs::directory_entry& entry : lists) {
    const fs::path& file = entry.path();
    if (file.extension() == ".list" && file_has_line(file, path)) return true;
  }
  return diverted_from_or_to(admin_dir_ / "diversions", path);
}

}  // namespace zarvel
