// A scripted pointer for tests: position, buttons, swap and Caps Lock set
// directly, with a count of reads and an optional read failure.
//
// Thread-safe.
#pragma once

#include <memory>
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

// Hands out a FakePointerInput that shares the scripted state of `input`,
// or fails when told to.
class FakePointerInputSource : public PointerInputSource {
 public:
  FakePointerInput input;
  bool fail_open = false;

  Result<std::unique_ptr<PointerInput>> open() override {
    if (fail_open) return Error{"fake failure: open"};
    return std::unique_ptr<PointerInput>(std::make_unique<Forward>(input));
  }

 private:
  class Forward : public PointerInput {
   public:
    explicit Forward(PointerInput& to) : to_(to) {}
    Result<PointerState> pointer_state() override { return to_.pointer_state(); }
    bool buttons_swapped() override { return to_.buttons_swapped(); }
    bool caps_lock_on() override { return to_.caps_lock_on(); }

   private:
    PointerInput& to_;
  };
};

}  // namespace zarvel
