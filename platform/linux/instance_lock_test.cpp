#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fake/test_files.h"
#include "platform/linux/linux_platform.h"
#include "platform/instance_lock.h"

namespace zarvel {
namespace {

TEST(InstanceLock, a_second_holder_is_refused_until_the_first_is_gone) {
  std::unique_ptr<InstanceLock> linux_lock = make_flock_instance_lock();
  TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(linux_lock->try_acquire("zarvel-test-lock"), LockAttempt::kAcquired);
  // flock belongs to the open file: a second open in this process competes
  // like another process would.
  EXPECT_EQ(linux_lock->try_acquire("zarvel-test-lock"), LockAttempt::kHeldElsewhere);
  EXPECT_EQ(linux_lock->try_acquire("zarvel-other-lock"), LockAttempt::kAcquired);

  setenv("XDG_RUNTIME_DIR", (dir.path() / "missing").c_str(), 1);
  EXPECT_EQ(linux_lock->try_acquire("zarvel-test-lock"), LockAttempt::kUnavailable);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zarvel
