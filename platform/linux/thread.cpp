#include "platform/thread.h"

#include <pthread.h>

#include <memory>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

void* thread_entry(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

Status start(size_t stack_bytes, std::function<void()> body, bool join) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Error{"pthread_attr_init failed"};
  if (stack_bytes > 0) {
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    if (rc != 0) {
      pthread_attr_destroy(&attr);
      return Error{errno_text(rc)};
    }
  }
  if (!join) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* owned = new std::function<void()>(std::move(body));
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, thread_entry, owned);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete owned;
    return Error{errno_text(rc)};
  }
  if (join) pthread_join(thread, nullptr);
  return Status::Ok();
}

}  // namespace

Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> body) {
  return start(stack_bytes, std::move(body), /*join=*/true);
}

Status spawn_detached(std::function<void()> body) { return start(0, std::move(body), /*join=*/false); }

}  // namespace zarvel
