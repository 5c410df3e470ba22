// Threads with a chosen stack size, which `std::thread` cannot ask for.
//
// Safe from any thread. The body must not let an exception escape (wrap it
// in `run_guarded`, core/log_panic.h): an escaping exception ends the process.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/result.h"

namespace zarvel {

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it.
// Fails (without running `body`) when the thread cannot be created.
Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> body);

// Starts `body` on a new thread with the default stack and lets it go.
Status spawn_detached(std::function<void()> body);

}  // namespace zarvel
