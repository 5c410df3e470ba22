// The program's one way to start a thread of its own: a detached thread whose
// body's escaping failures are logged as panics and end only that thread.
// Setup's workers, the blocking pool, the delayed exit and the end-to-end
// seam all start theirs here; tests hand those a starter of their own.
//
// Safe from any thread.
#pragma once

#include <functional>
#include <source_location>

#include "platform/result.h"

namespace zarvel {

// Starts a detached thread; fails with the system's text.
using ThreadStarter = std::function<Status(std::function<void()>)>;

// Starts `body` on a new detached thread wrapped in `run_guarded`; `where`
// names the start in a panic that carries no location of its own. Fails
// with the system's text when no thread can be made.
Status start_guarded_thread(std::function<void()> body, std::source_location where = std::source_location::current());

// `start_guarded_thread` for code that takes a ThreadStarter; `where` is the
// caller's.
ThreadStarter guarded_thread_starter(std::source_location where = std::source_location::current());

}  // namespace zarvel
