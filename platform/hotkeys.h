// System-wide hotkeys and the queue of the one thread that owns them: the
// thread opens the queue, registers its combinations, and waits on `next()`
// for either a press of a registered hotkey or a change of the wanted state
// of the app hotkeys, which any other thread hands in through
// `wake_with_app_hotkeys`.
//
// Threads: a `HotkeyQueue` is used only by the thread that opened it, and its
// hotkeys go when it is destroyed; one queue is open at a time.
// `wake_with_app_hotkeys` is safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/result.h"

namespace zarvel {

// Modifier bits of a hotkey.
inline constexpr uint32_t kModAlt = 0x0001;
inline constexpr uint32_t kModControl = 0x0002;
inline constexpr uint32_t kModShift = 0x0004;
inline constexpr uint32_t kModSuper = 0x0008;
// Holding the keys gives one press, not a stream of repeats.
inline constexpr uint32_t kModNoRepeat = 0x4000;

// Keys are named by their character: '0'..'9', 'A'..'Z' and the space bar.
inline constexpr uint32_t kKeySpace = ' ';

struct HotkeyEvent {
  enum class Kind {
    kPressed,     // `id` is the registered hotkey that was pressed
    kAppHotkeys,  // `on` is the wanted state of the app hotkeys
  };
  Kind kind = Kind::kPressed;
  int id = 0;
  bool on = false;
};

class HotkeyQueue {
 public:
  virtual ~HotkeyQueue() = default;
  // Fails with the system's error text, e.g. when another program holds the
  // same keys.
  virtual Status register_hotkey(int id, uint32_t modifiers, uint32_t key) = 0;
  virtual Status unregister_hotkey(int id) = 0;
  // Waits for the next event; nothing once the queue can deliver no more.
  virtual std::optional<HotkeyEvent> next() = 0;
};

class HotkeySystem {
 public:
  virtual ~HotkeySystem() = default;
  virtual Result<std::unique_ptr<HotkeyQueue>> open_queue() = 0;
  // Queues a kAppHotkeys event in the open queue and wakes its thread; does
  // nothing while no queue is open (the thread reads the wanted state itself
  // once its queue exists).
  virtual void wake_with_app_hotkeys(bool on) = 0;
};

}  // namespace zarvel
