// System-wide hotkeys owned by one thread: the thread that registers a
// hotkey receives its presses as messages in its own queue, together with
// messages that other threads post to it by its id.
//
// Threads: `open_thread_queue` gives the calling thread its queue; a
// `HotkeyQueue` is used only by that thread and its hotkeys go when it is
// destroyed. `post_thread_message` is safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/result.h"

namespace zarvel {

// Modifier bits of a hotkey, numbered as the system numbers them.
inline constexpr uint32_t kModAlt = 0x0001;
inline constexpr uint32_t kModControl = 0x0002;
inline constexpr uint32_t kModShift = 0x0004;
inline constexpr uint32_t kModWin = 0x0008;
// Holding the keys gives one press, not a stream of repeats.
inline constexpr uint32_t kModNoRepeat = 0x4000;

// Virtual keys the host uses: the space bar; digits and letters are their
// ASCII codes ('0'..'9', 'A'..'Z').
inline constexpr uint32_t kVkSpace = 0x20;

// A hotkey press arrives as this message with wparam = the hotkey's id and
// lparam = modifiers | (virtual key << 16).
inline constexpr uint32_t kWmHotkey = 0x0312;
// The first message number free for the application's own use.
inline constexpr uint32_t kWmApp = 0x8000;

struct ThreadMessage {
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
};

class HotkeyQueue {
 public:
  virtual ~HotkeyQueue() = default;
  // Nonzero; valid for `post_thread_message` from the moment the queue exists.
  virtual uint32_t thread_id() const = 0;
  // Fails with the system's error text, e.g. when another program holds the
  // same keys.
  virtual Status register_hotkey(int id, uint32_t modifiers, uint32_t virtual_key) = 0;
  virtual Status unregister_hotkey(int id) = 0;
  // Waits for the next message; nothing once the queue can deliver no more.
  virtual std::optional<ThreadMessage> get_message() = 0;
};

class HotkeySystem {
 public:
  virtual ~HotkeySystem() = default;
  virtual Result<std::unique_ptr<HotkeyQueue>> open_thread_queue() = 0;
  // Queues `message` for the thread; fails when no queue has that id.
  virtual Status post_thread_message(uint32_t thread_id, const ThreadMessage& message) = 0;
};

// The running program's hotkeys (X11 key grabs on the root window on Linux).
HotkeySystem& system_hotkeys();

}  // namespace zarvel
