// An unbounded first-in-first-out channel between threads: one sending end,
// one receiving end. A send never waits; it fails only when the receiving
// end is gone. The receiver sees the messages in the order they were sent.
//
// Threads: the two ends may live on different threads; each end itself is
// used by one thread at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zarvel {

namespace channel_detail {
template <class T>
struct Shared {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<T> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace channel_detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    release();
    s_ = std::move(other.s_);
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { release(); }

  // False when the receiving end is gone (the message is dropped).
  bool send(T message) {
    if (!s_) return false;
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      if (!s_->receiver_alive) return false;
      s_->queue.push_back(std::move(message));
    }
    s_->ready.notify_one();
    return true;
  }

 private:
  void release() {
    if (!s_) return;
    {
      std::lock_guard<std::mutex> lock(s_->mu);
      s_->sender_alive = false;
    }
    s_->ready.notify_all();
    s_.reset();
  }
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (!s_) return;
    std::lock_guard<std::mutex> lock(s_->mu);
    s_->receiver_alive = false;
    s_->queue.clear();
  }

  // The next message, or nothing when none is waiting.
  std::optional<T> try_recv() {
    std::lock_guard<std::mutex> lock(s_->mu);
    return pop_locked();
  }

  // Waits up to `timeout` for a message; nothing on time-out or when the
  // sending end is gone and the queue is empty.
  std::optional<T> recv_timeout(std::chrono::nanoseconds timeout) {
    std::unique_lock<std::mutex> lock(s_->mu);
    s_->ready.wait_for(lock, timeout, [&] { return !s_->queue.empty() || !s_->sender_alive; });
    return pop_locked();
  }

  // True once the sending end is gone; queued messages can still be read.
  bool disconnected() {
    std::lock_guard<std::mutex> lock(s_->mu);
    return !s_->sender_alive;
  }

 private:
  std::optional<T> pop_locked() {
    if (s_->queue.empty()) return std::nullopt;
    T message = std::move(s_->queue.front());
    s_->queue.pop_front();
    return message;
  }
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

// A process-wide slot for a channel's sending end, filled once and never
// replaced; its lock is held only for one store or one send.
template <class T>
class SenderSlot {
 public:
  // False (and `tx` is dropped) when the slot already holds a sender.
  bool store_if_empty(Sender<T> tx) {
    std::lock_guard<std::mutex> lock(mu_);
    if (tx_) return false;
    tx_.emplace(std::move(tx));
    return true;
  }
  // Drops the message when the slot is empty or the receiver is gone.
  void send(T message) {
    std::lock_guard<std::mutex> lock(mu_);
    if (tx_) tx_->send(std::move(message));
  }
  void reset_for_testing() {
    std::lock_guard<std::mutex> lock(mu_);
    tx_.reset();
  }

 private:
  std::mutex mu_;
  std::optional<Sender<T>> tx_;
};

}  // namespace zarvel
