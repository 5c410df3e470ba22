// A scriptable single-instance lock: answers from a list, then a default,
// and counts the attempts. Thread-safe.
#pragma once

#include <deque>
#include <mutex>

#include "platform/instance_lock.h"

namespace zarvel {

class FakeInstanceLock : public InstanceLock {
 public:
  std::mutex mu;
  std::deque<LockAttempt> answers;                   // popped one per attempt
  LockAttempt otherwise = LockAttempt::kAcquired;    // once `answers` is empty
  int attempts = 0;
  std::string last_name;

  LockAttempt try_acquire(const std::string& name) override {
    std::lock_guard<std::mutex> lock(mu);
    ++attempts;
    last_name = name;
    if (answers.empty()) return otherwise;
    LockAttempt a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace zarvel
