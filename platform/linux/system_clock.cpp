/*
 * Supplies a clock whose `now()` is monotonic, for measuring intervals, and whose `epoch_ms()`
 * follows the system's wall time.
 */
#include <thread>

#include "platform/linux/linux_platform.h"
#include "platform/clock.h"

namespace zarvel {
namespace {

class SteadyClock : public Clock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void sleep(Duration d) override { std::this_thread::sleep_for(d); }
  // May jump either way when the system time is set, so differences between two calls are not
  // reliable durations.
  int64_t epoch_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

std::unique_ptr<Clock> make_steady_clock() { return std::make_unique<SteadyClock>(); }

}  // namespace zarvel
