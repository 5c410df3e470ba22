// Threads: with a chosen stack size (which `std::thread` cannot ask for),
// detached, or a few at once joined together. The program's own threads start
// through core/thread_start.h, which wraps `spawn_detached`.
//
// Safe from any thread. A body must not let an exception escape (wrap it in
// `run_guarded`, core/log_panic.h): an escaping exception ends the process.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// Runs `body` on a new thread with a stack of `stack_bytes` (0: the default)
// and waits for it.
// Fails (without running `body`) when the thread cannot be created.
Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> body);

// Starts `body` on a new thread with the default stack and lets it go.
Status spawn_detached(std::function<void()> body);

// Runs every body at once, the first on the calling thread and each other on
// a new thread, and returns when all have ended. A body whose thread cannot
// be made runs on the calling thread instead.
void run_in_parallel(std::vector<std::function<void()>> bodies);

// How many threads the machine runs at once; at least 1.
unsigned hardware_threads();

}  // namespace zarvel
