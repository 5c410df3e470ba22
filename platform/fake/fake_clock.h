// A clock for tests: time moves only when the code under test sleeps or the
// test advances it. Thread-safe.
#pragma once

#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace zarvel {

class FakeClock : public Clock {
 public:
  TimePoint now() override {
    std::lock_guard<std::mutex> lock(mu_);
    return now_;
  }
  void sleep(Duration d) override {
    std::lock_guard<std::mutex> lock(mu_);
    sleeps_.push_back(d);
    now_ += d;
  }
  int64_t epoch_ms() override {
    std::lock_guard<std::mutex> lock(mu_);
    return epoch_base_ms_ +
           std::chrono::duration_cast<std::chrono::milliseconds>(now_ - TimePoint{}).count();
  }
  void advance(Duration d) {
    std::lock_guard<std::mutex> lock(mu_);
    now_ += d;
  }
  std::vector<Duration> sleeps() {
    std::lock_guard<std::mutex> lock(mu_);
    return sleeps_;
  }
  void set_epoch_base_ms(int64_t ms) {
    std::lock_guard<std::mutex> lock(mu_);
    epoch_base_ms_ = ms;
  }

 private:
  std::mutex mu_;
  TimePoint now_{};
  std::vector<Duration> sleeps_;
  int64_t epoch_base_ms_ = 1'700'000'000'000;
};

}  // namespace zarvel
