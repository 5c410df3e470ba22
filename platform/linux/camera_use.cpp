/*
 * Goes through the numeric folders under proc_root, looks for an fd link into /dev/video and
 * collects the target of the exe link. Each process adds at most one entry, so two processes of
 * one program give two equal entries.
 */
#include "platform/linux/camera_use.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace zarvel {
namespace {

std::optional<std::string> link_target(const std::filesystem::path& link) {
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  // readlink cuts a long target without an error, so a full buffer counts as failure: 4095 bytes
  // is the longest target accepted.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return std::nullopt;
  return std::string(buf, static_cast<size_t>(n));
}

bool is_video_device(const std::string& target) { return target.rfind("/dev/video", 0) == 0; }

bool holds_video_device(const std::filesystem::path& process) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(process / "fd", ec), end; !ec && it != end; it.increment(ec)) {
    if (auto target = link_target(it->path()); target && is_video_device(*target)) return true;
  }
  return false;
}

}  // namespace

Result<std::vector<std::string>> programs_with_video_devices(const std::filesystem::path& proc_root) {
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(proc_root, ec);
  if (ec) return Error{ec.message()};
  for (std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Also drops self, which would list the calling process a second time.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Other users' processes and those that just ended cannot be read: skipped.
    if (!holds_video_device(it->path())) continue;
    // A holder whose exe link cannot be read is left out.
    if (auto exe = link_target(it->path() / "exe")) out.push_back(*exe);
  }
  return out;
}

}  // namespace zarvel
