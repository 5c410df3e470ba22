/*
 * Starts detached threads whose closure owns both the body and the start location, since the
 * thread may outlive the call that started it.
 */
#include "core/thread_start.h"

#include "core/log_panic.h"
#include "platform/thread.h"

namespace zarvel {

Status start_guarded_thread(std::function<void()> body, std::source_location where) {
  return spawn_detached([body = std::move(body), where] { run_guarded(body, where); });
}

ThreadStarter guarded_thread_starter(std::source_location where) {
  return [where](std::function<void()> body) { return start_guarded_thread(std::move(body), where); };
}

}  // namespace zarvel
