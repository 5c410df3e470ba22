// A hotkey system for tests: keys that "another program" holds, a record of
// every registration, presses and posted messages delivered to the one open
// queue, and a close that ends the queue once it is drained.
//
// Thread-safe: the hotkey thread under test and the test thread share it.
#pragma once

#include <condition_variable>
#include <deque>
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
  static constexpr uint32_t kThreadId = 4242;

  // Registrations of this virtual key fail as if another program held it.
  void take(uint32_t virtual_key);
  void fail_open(bool fail);
  // What is registered now: id -> (modifiers, virtual key).
  std::map<int, std::pair<uint32_t, uint32_t>> registered();
  // "register 11", "unregister 11", in order (failed ones included).
  std::vector<std::string> calls();
  // Delivers a WM_HOTKEY for `id` to the open queue, whether registered or not.
  void press(uint64_t id);
  // The queue delivers what it holds, then ends.
  void close();

  Result<std::unique_ptr<HotkeyQueue>> open_thread_queue() override;
  Status post_thread_message(uint32_t thread_id, const ThreadMessage& message) override;

 private:
  friend class FakeHotkeyQueue;
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<uint32_t> taken_;
  bool fail_open_ = false;
  bool open_ = false;
  bool closed_ = false;
  std::deque<ThreadMessage> messages_;
  std::map<int, std::pair<uint32_t, uint32_t>> registered_;
  std::vector<std::string> calls_;
};

}  // namespace zarvel
