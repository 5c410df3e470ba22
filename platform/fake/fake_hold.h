// Holds the calls of a fake until the test lets them go: a child process or a
// bus call that takes its time. Not armed, it lets every call through.
// Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zarvel {

class FakeHold {
 public:
  void arm() {
    std::lock_guard<std::mutex> lock(mu_);
    armed_ = true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mu_);
    armed_ = false;
    changed_.notify_all();
  }
  // Called by the fake: returns once the hold is released. The deadline
  // only keeps a broken test from hanging.
  void pass() {
    std::unique_lock<std::mutex> lock(mu_);
    ++held_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !armed_; });
    --held_;
  }
  // Waits until `count` calls are held; the deadline only bounds a broken test.
  bool await_held(size_t count) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ >= count; });
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool armed_ = false;
  size_t held_ = 0;
};

}  // namespace zarvel
