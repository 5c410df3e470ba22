// One running instance per user session: a named lock held by the process
// for its whole life and released by the system when the process ends.
//
// Safe from any thread. The Linux one is an flock on a file in the user's
// runtime folder; tests use `FakeInstanceLock`.
#pragma once

#include <string>

namespace zarvel {

enum class LockAttempt {
  kAcquired,       // this process holds the lock now, for good
  kHeldElsewhere,  // another process holds it; nothing is kept open
  kUnavailable,    // the lock could not be made at all (no guard)
};

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  virtual LockAttempt try_acquire(const std::string& name) = 0;
};

}  // namespace zarvel
