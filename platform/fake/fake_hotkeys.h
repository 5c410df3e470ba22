// A hotkey system for tests: keys that "another program" holds, a record of
// every registration, presses and app-hotkey wakes delivered to the one open
// queue, and a close that ends the queue once it is drained.
//
// `on_open` and `on_idle` let a test act at the exact points of the hotkey
// thread's life that matter (right after its queue exists; each time it has
// drained its queue and would wait), so orderings between the thread and
// another caller are driven one by one instead of raced. Without a hook and
// without a close, `next()` waits for another thread to press or close.
//
// Thread-safe; the hooks run on the thread that owns the queue, without any
// lock held.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/hotkeys.h"

namespace zarvel {

class FakeHotkeySystem : public HotkeySystem {
 public:
  std::function<void()> on_open;
  std::function<void()> on_idle;

  // Registrations of this key fail as if another program held it.
  void take(uint32_t key);
  void fail_open(bool fail);
  // What is registered now: id -> (modifiers, key).
  std::map<int, std::pair<uint32_t, uint32_t>> registered();
  // "register 11", "unregister 11", in order (failed ones included).
  std::vector<std::string> calls();
  // Every wake, delivered or not, in order.
  std::vector<bool> wakes();
  // Delivers a press of `id` to the queue, whether registered or not.
  void press(int id);
  // The queue delivers what it holds, then ends.
  void close();

  Result<std::unique_ptr<HotkeyQueue>> open_queue() override;
  void wake_with_app_hotkeys(bool on) override;

 private:
  friend class FakeHotkeyQueue;
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<uint32_t> taken_;
  bool fail_open_ = false;
  bool open_ = false;
  bool closed_ = false;
  std::deque<HotkeyEvent> events_;
  std::map<int, std::pair<uint32_t, uint32_t>> registered_;
  std::vector<std::string> calls_;
  std::vector<bool> wakes_;
};

}  // namespace zarvel
