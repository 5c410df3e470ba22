// Other programs' top-level windows, as the meeting shortcuts need them:
// listing them with their titles, bringing one to the front, telling
// whether it is in front, and synthesising a key chord into whatever has
// the keyboard.
//
// Threads: safe from any thread (the X11 implementation opens one display
// connection per thread). Failures answer "nothing" or false.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/framework.h"

namespace zarvel {

// The keys the shortcuts use; the left-hand modifiers.
enum class ChordKey { kControl, kShift, kAlt, kA, kH, kM, kQ };

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // The top-level application windows, the top of the stacking order first.
  virtual std::vector<NativeWindowId> top_level_windows() = 0;
  // The title as UTF-8 (invalid sequences replaced); nothing when unset.
  virtual std::optional<std::string> window_title(NativeWindowId window) = 0;
  // Restores a minimised window.
  virtual void restore(NativeWindowId window) = 0;
  // Asks for the window to be raised and given the keyboard.
  virtual void activate(NativeWindowId window) = 0;
  // Whether the window is in front and has the keyboard.
  virtual bool is_in_front(NativeWindowId window) = 0;
  // Presses the keys in order, then releases them in reverse order.
  virtual void send_chord(const std::vector<ChordKey>& keys) = 0;
};

}  // namespace zarvel
