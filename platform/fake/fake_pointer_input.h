// A scripted pointer for tests: position, buttons, swap and Caps Lock set
// directly, with a count of reads and an optional read failure.
//
// Thread-safe.
#pragma once

#include <mutex>

#include "platform/pointer_input.h"

namespace zarvel {

class FakePointerInput : public PointerInput {
 public:
  std::mutex mu;
  PointerState state;
  bool swapped = false;
  bool caps = false;
  bool fail_read = false;
  int caps_reads = 0;

  Result<PointerState> pointer_state() override {
    std::lock_guard<std::mutex> lock(mu);
    if (fail_read) return Error{"fake failure: pointer_state"};
    return state;
  }
  bool buttons_swapped() override {
    std::lock_guard<std::mutex> lock(mu);
    return swapped;
  }
  bool caps_lock_on() override {
    std::lock_guard<std::mutex> lock(mu);
    ++caps_reads;
    return caps;
  }
};

}  // namespace zarvel
