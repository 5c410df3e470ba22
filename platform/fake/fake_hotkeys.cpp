/*
 * Plays the system's side of hotkeys in memory: tests script presses, wakes and a close, and the
 * hotkey thread reads them through its queue, oldest first. The queue keeps no state of its own
 * but works on the system's fields under the system's mutex, so the system must outlive it.
 */
#include "platform/fake/fake_hotkeys.h"

namespace zarvel {

class FakeHotkeyQueue : public HotkeyQueue {
 public:
  explicit FakeHotkeyQueue(FakeHotkeySystem* sys) : sys_(sys) {}
  ~FakeHotkeyQueue() override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->open_ = false;
    sys_->registered_.clear();  // the queue's hotkeys go with it
  }

  Status register_hotkey(int id, uint32_t modifiers, uint32_t key) override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->calls_.push_back("register " + std::to_string(id));
    // Taken keys match whatever the modifiers; an id in use fails even with another key.
    if (sys_->taken_.count(key) || sys_->registered_.count(id)) {
      return Error{"Hot key is already registered."};
    }
    sys_->registered_[id] = {modifiers, key};
    return Status::Ok();
  }

  Status unregister_hotkey(int id) override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->calls_.push_back("unregister " + std::to_string(id));
    if (sys_->registered_.erase(id) == 0) return Error{"Hot key is not registered."};
    return Status::Ok();
  }

  std::optional<HotkeyEvent> next() override {
    std::unique_lock<std::mutex> lock(sys_->mu_);
    if (sys_->events_.empty() && !sys_->closed_ && sys_->on_idle) {
      // Copied, then run unlocked: the hook may call press() or close(), which lock the same
      // mutex. If it presses 11, the wait below returns at once.
      std::function<void()> idle = sys_->on_idle;
      lock.unlock();
      idle();
      lock.lock();
    }
    sys_->cv_.wait(lock, [&] { return !sys_->events_.empty() || sys_->closed_; });
    // Queued events come before the close: with one press left and closed_ set, this call returns
    // the press and the following one returns nothing.
    if (sys_->events_.empty()) return std::nullopt;
    HotkeyEvent e = sys_->events_.front();
    sys_->events_.pop_front();
    return e;
  }

 private:
  FakeHotkeySystem* sys_;
};

void FakeHotkeySystem::take(uint32_t key) {
  std::lock_guard<std::mutex> lock(mu_);
  taken_.insert(key);
}

void FakeHotkeySystem::fail_open(bool fail) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_open_ = fail;
}

std::map<int, std::pair<uint32_t, uint32_t>> FakeHotkeySystem::registered() {
  std::lock_guard<std::mutex> lock(mu_);
  return registered_;
}

std::vector<std::string> FakeHotkeySystem::calls() {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

std::vector<bool> FakeHotkeySystem::wakes() {
  std::lock_guard<std::mutex> lock(mu_);
  return wakes_;
}

void FakeHotkeySystem::press(int id) {
  std::lock_guard<std::mutex> lock(mu_);
  events_.push_back(HotkeyEvent{HotkeyEvent::Kind::kPressed, id, false});
  cv_.notify_all();
}

void FakeHotkeySystem::close() {
  std::lock_guard<std::mutex> lock(mu_);
  closed_ = true;
  cv_.notify_all();
}

Result<std::unique_ptr<HotkeyQueue>> FakeHotkeySystem::open_queue() {
  std::unique_ptr<HotkeyQueue> queue;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (fail_open_) return Error{"fake failure: open_queue"};
    open_ = true;
    queue = std::make_unique<FakeHotkeyQueue>(this);
  }
  // Runs with open_ set and the mutex free, so a wake made inside the hook reaches the new queue.
  if (on_open) on_open();
  return queue;
}

void FakeHotkeySystem::wake_with_app_hotkeys(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  wakes_.push_back(on);
  // Without an open queue a wake is only recorded, while a press is queued regardless.
  if (!open_) return;
  events_.push_back(HotkeyEvent{HotkeyEvent::Kind::kAppHotkeys, 0, on});
  cv_.notify_all();
}

}  // namespace zarvel
