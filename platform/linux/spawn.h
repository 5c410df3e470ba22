// What every child process of ours shares: it starts with default signal
// handling and an empty signal mask, not whatever this process (GTK, WebKit)
// changed; and its exit status is collected so that no zombie stays.
//
// Safe from any thread.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <functional>

namespace zarvel {

class ChildSpawnAttributes {
 public:
  ChildSpawnAttributes();
  ~ChildSpawnAttributes();
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Waits for the child on a thread of its own, then runs `on_exit` (if any).
// Without a thread the child is left a zombie after it ends.
void reap_later(pid_t pid, std::function<void()> on_exit = nullptr);

}  // namespace zarvel
