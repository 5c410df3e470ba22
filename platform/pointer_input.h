// The pointer, the mouse buttons and the Caps Lock state, read system-wide
// (whatever window is under the pointer or has the focus).
//
// Threads: a `PointerInput` belongs to the thread that opened it (the Linux
// one holds its own display connection).
#pragma once

#include <memory>

#include "platform/framework.h"
#include "platform/result.h"

namespace zarvel {

struct PointerState {
  PhysicalPosition position;  // physical screen pixels
  // The physical buttons, as the hand presses them: with swapped buttons the
  // right one is still `right_down`.
  bool left_down = false;
  bool right_down = false;
};

class PointerInput {
 public:
  virtual ~PointerInput() = default;
  // Fails with the system's error text when the pointer cannot be read.
  virtual Result<PointerState> pointer_state() = 0;
  // True when the user swapped the primary and secondary buttons.
  virtual bool buttons_swapped() = 0;
  // The Caps Lock toggle (the keyboard light).
  virtual bool caps_lock_on() = 0;
};

// Opens the system's pointer for the calling thread. Safe from any thread.
class PointerInputSource {
 public:
  virtual ~PointerInputSource() = default;
  // Fails when the display cannot be reached.
  virtual Result<std::unique_ptr<PointerInput>> open() = 0;
};

}  // namespace zarvel
