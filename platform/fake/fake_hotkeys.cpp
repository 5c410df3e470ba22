#include "platform/fake/fake_hotkeys.h"

namespace zarvel {

class FakeHotkeyQueue : public HotkeyQueue {
 public:
  explicit FakeHotkeyQueue(FakeHotkeySystem* sys) : sys_(sys) {}
  ~FakeHotkeyQueue() override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->open_ = false;
    sys_->registered_.clear();  // a thread's hotkeys go with it
  }

  uint32_t thread_id() const override { return FakeHotkeySystem::kThreadId; }

  Status register_hotkey(int id, uint32_t modifiers, uint32_t virtual_key) override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->calls_.push_back("register " + std::to_string(id));
    if (sys_->taken_.count(virtual_key) || sys_->registered_.count(id)) {
      return Error{"Hot key is already registered."};
    }
    sys_->registered_[id] = {modifiers, virtual_key};
    return Status::Ok();
  }

  Status unregister_hotkey(int id) override {
    std::lock_guard<std::mutex> lock(sys_->mu_);
    sys_->calls_.push_back("unregister " + std::to_string(id));
    if (sys_->registered_.erase(id) == 0) return Error{"Hot key is not registered."};
    return Status::Ok();
  }

  std::optional<ThreadMessage> get_message() override {
    std::unique_lock<std::mutex> lock(sys_->mu_);
    sys_->cv_.wait(lock, [&] { return !sys_->messages_.empty() || sys_->closed_; });
    if (sys_->messages_.empty()) return std::nullopt;
    ThreadMessage m = sys_->messages_.front();
    sys_->messages_.pop_front();
    return m;
  }

 private:
  FakeHotkeySystem* sys_;
};

void FakeHotkeySystem::take(uint32_t virtual_key) {
  std::lock_guard<std::mutex> lock(mu_);
  taken_.insert(virtual_key);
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

void FakeHotkeySystem::press(uint64_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  messages_.push_back(ThreadMessage{kWmHotkey, id, 0});
  cv_.notify_all();
}

void FakeHotkeySystem::close() {
  std::lock_guard<std::mutex> lock(mu_);
  closed_ = true;
  cv_.notify_all();
}

Result<std::unique_ptr<HotkeyQueue>> FakeHotkeySystem::open_thread_queue() {
  std::lock_guard<std::mutex> lock(mu_);
  if (fail_open_) return Error{"fake failure: open_thread_queue"};
  open_ = true;
  return std::unique_ptr<HotkeyQueue>(std::make_unique<FakeHotkeyQueue>(this));
}

Status FakeHotkeySystem::post_thread_message(uint32_t thread_id, const ThreadMessage& message) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!open_ || thread_id != kThreadId) return Error{"Invalid thread identifier."};
  messages_.push_back(message);
  cv_.notify_all();
  return Status::Ok();
}

}  // namespace zarvel
