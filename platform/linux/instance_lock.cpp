#include "platform/linux/linux_platform.h"
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zarvel {
namespace {

// The user's runtime folder is per user and per session, like the session
// namespace of a named mutex; the temporary folder stands in without it.
std::string lock_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : tmp.string();
}

class FlockInstanceLock : public InstanceLock {
 public:
  LockAttempt try_acquire(const std::string& name) override {
    std::string path = lock_folder() + "/" + name + ".lock";
    // Close-on-exec: children (the web view's helpers, a relaunched copy)
    // must not inherit the lock and keep it alive after we are gone.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return LockAttempt::kUnavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Held (and the descriptor kept open) until the process ends.
      return LockAttempt::kAcquired;
    }
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? LockAttempt::kHeldElsewhere : LockAttempt::kUnavailable;
  }
};

}  // namespace

std::unique_ptr<InstanceLock> make_flock_instance_lock() { return std::make_unique<FlockInstanceLock>(); }

}  // namespace zarvel
