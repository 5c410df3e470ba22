// The asynchronous command tasks: a command whose work can take seconds is
// answered from a pool thread, so the event loop never waits for it. The
// task reads the command's arguments, runs the body and answers the invoke
// exactly once: with the body's value, its error text, or a text saying the
// task could not start, was cancelled or ended abnormally (a body that
// throws also leaves a "panic: " entry in the log, and the pool goes on).
//
// Threads: `spawn_async_command` is called on the event-loop thread and
// returns at once; everything else of a task runs on a pool thread.
#pragma once

#include <cstddef>
#include <functional>

#include "core/blocking_pool.h"
#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/result.h"

namespace zarvel {

// A command's work once its arguments are read: the reply as JSON, or the
// error text the invoke is rejected with.
using TaskBody = std::function<Result<OrderedJson>()>;
// Reads the command's arguments (the first bad one ends the task with the
// argument error) and gives the body with their values moved into it.
using TaskPreparer = std::function<Result<TaskBody>(const Invoke&)>;

// Starts the task and returns at once; the invoke is answered by the task.
// The command's name is the task's family; `family_limit` 1 runs its calls
// one after another in the order they came (0: the pool's limit).
void spawn_async_command(const Invoke& invoke, TaskPreparer prepare, BlockingPool& pool = blocking_pool(),
                         size_t family_limit = 0);

}  // namespace zarvel
