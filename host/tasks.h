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

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/result.h"

namespace zarvel {

// A pool for blocking work: threads are made as jobs need them, up to a
// limit, and reused while idle; an idle thread ends after a while.
// Safe from any thread.
class BlockingPool {
 public:
  // Starts a detached thread running the function; fails with the system's text.
  using ThreadStarter = std::function<Status(std::function<void()>)>;
  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // instead of run, when the pool goes away first
  };

  // `on_idle` runs on the thread that finishes the last job of a busy spell
  // (the queue empty, every other thread idle).
  explicit BlockingPool(ThreadStarter start_thread = {}, size_t max_threads = 64,
                        std::chrono::milliseconds idle_time = std::chrono::seconds(30),
                        std::function<void()> on_idle = {});
  // Cancels the jobs that have not started; running ones finish on their own.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Fails when no thread is there or can be made to run the job.
  Status submit(Job job);

 private:
  struct Shared;
  static void serve(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
  ThreadStarter start_thread_;
  size_t max_threads_;
};

// The program's pool, made on first use and kept for the life of the process.
BlockingPool& blocking_pool();

// A command's work once its arguments are read: the reply as JSON, or the
// error text the invoke is rejected with.
using TaskBody = std::function<Result<OrderedJson>()>;
// Reads the command's arguments (the first bad one ends the task with the
// argument error) and gives the body with their values moved into it.
using TaskPreparer = std::function<Result<TaskBody>(const Invoke&)>;

// Starts the task and returns at once; the invoke is answered by the task.
void spawn_async_command(const Invoke& invoke, TaskPreparer prepare, BlockingPool& pool = blocking_pool());

}  // namespace zarvel
