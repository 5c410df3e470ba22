// Running GTK work on the event-loop thread from any thread and waiting for
// its answer, which may come later from a GTK callback.
//
// On the loop thread itself the work starts at once and the loop is spun
// until the answer comes; elsewhere the work is queued to the loop and the
// caller blocks. No answer within kAnswerWait gives nothing.
#pragma once

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zarvel {

inline constexpr auto kAnswerWait = std::chrono::seconds(5);

template <class T>
struct Answer {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<T> value;

  void give(T v) {
    std::lock_guard<std::mutex> lock(mu);
    if (!value) value = std::move(v);
    cv.notify_all();
  }
};

inline bool on_loop_thread() { return g_main_context_is_owner(g_main_context_default()); }

// Runs `start` on the loop thread; `start` hands its result to the answer,
// at once or from a GTK callback later. Nothing when no answer came in time.
template <class T>
std::optional<T> ask_loop(std::function<void(std::shared_ptr<Answer<T>>)> start) {
  auto answer = std::make_shared<Answer<T>>();
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  if (on_loop_thread()) {
    start(answer);
    while (true) {
      {
        std::lock_guard<std::mutex> lock(answer->mu);
        if (answer->value || std::chrono::steady_clock::now() > deadline) return answer->value;
      }
      g_main_context_iteration(nullptr, TRUE);
    }
  }
  auto* job = new std::function<void()>([start, answer] { start(answer); });
  // Always queued (an invoke could run it right here on a thread that
  // happens to acquire the idle default context).
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  std::unique_lock<std::mutex> lock(answer->mu);
  answer->cv.wait_until(lock, deadline, [&] { return answer->value.has_value(); });
  return answer->value;
}

// Heap box handing an Answer through a C callback.
template <class T>
inline gpointer box(std::shared_ptr<Answer<T>> a) {
  return new std::shared_ptr<Answer<T>>(std::move(a));
}
template <class T>
std::shared_ptr<Answer<T>> unbox(gpointer p) {
  auto* boxed = static_cast<std::shared_ptr<Answer<T>>*>(p);
  auto a = *boxed;
  delete boxed;
  return a;
}

}  // namespace zarvel
