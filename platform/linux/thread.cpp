/*
 * Runs functions on pthreads, which let the caller choose a stack size. The joinable and detached
 * forms share one start routine, which passes the body to the new thread through the heap.
 * Blocking callers join before they return, so their bodies may refer to the caller's locals; a
 * detached body must not count on them.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

void* thread_entry(void* arg) {
  // Takes over the heap copy made by `start`, and frees it once the body has returned.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

// Starts `body`; a joinable thread is handed back in `joinable`, a detached
// one (`joinable` null) is let go.
Status start(size_t stack_bytes, std::function<void()> body, pthread_t* joinable) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Error{"pthread_attr_init failed"};
  // Zero keeps the default stack size. A size the system refuses, such as one below its minimum,
  // fails before any thread exists.
  if (stack_bytes > 0) {
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    if (rc != 0) {
      pthread_attr_destroy(&attr);
      return Error{errno_text(rc)};
    }
  }
  if (!joinable) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* owned = new std::function<void()>(std::move(body));
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, thread_entry, owned);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No thread took the body over, so it is still owned here.
    delete owned;
    return Error{errno_text(rc)};
  }
  if (joinable) *joinable = thread;
  return Status::Ok();
}

}  // namespace

Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> body) {
  pthread_t thread;
  Status started = start(stack_bytes, std::move(body), &thread);
  if (started.ok()) pthread_join(thread, nullptr);
  return started;
}

Status spawn_detached(std::function<void()> body) { return start(0, std::move(body), nullptr); }

void run_in_parallel(std::vector<std::function<void()>> bodies) {
  if (bodies.empty()) return;
  std::vector<pthread_t> threads;
  // Body 0 is kept for the calling thread: four bodies start at most three threads.
  for (size_t i = 1; i < bodies.size(); ++i) {
    pthread_t thread;
    // The body is copied: a thread that cannot start leaves it for this one.
    if (start(0, bodies[i], &thread).ok()) threads.push_back(thread);
    else bodies[i]();
  }
  bodies[0]();
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
}

// The library reports 0 when the count is unknown; callers get at least 1.
unsigned hardware_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace zarvel
