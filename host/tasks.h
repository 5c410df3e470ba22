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
#include <string>

#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/result.h"

namespace zarvel {

// A pool for blocking work: threads are made as jobs need them, up to a
// limit, and reused while idle; an idle thread ends after a while. Jobs of
// one family (a command's name) run at most `family_limit` at a time, the
// rest waiting in order behind them, so a burst of one slow command cannot
// take every thread from the others.
// Safe from any thread.
class BlockingPool {
 public:
  // Starts a detached thread running the function; fails with the system's text.
  using ThreadStarter = std::function<Status(std::function<void()>)>;
  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // instead of run, when the pool goes away first
    std::string family;            // empty: no family, never held back
    size_t family_limit = 0;       // 0: the pool's own limit
  };

  // `on_idle` runs on the thread that finishes the last job of a busy spell
  // (the queue empty, every other thread idle).
  explicit BlockingPool(ThreadStarter start_thread = {}, size_t max_threads = 64,
                        std::chrono::milliseconds idle_time = std::chrono::seconds(30),
                        std::function<void()> on_idle = {}, size_t family_limit = 16);
  // Cancels the jobs that have not started; running ones finish on their own.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Fails when no thread is there or can be made to run the job; a job held
  // back behind its family is queued and never fails here.
  Status submit(Job job);

 private:
  struct Shared;
  static void serve(std::shared_ptr<Shared> shared);
  // Queues the job for a thread, starting one when none is free.
  static Status enqueue(const std::shared_ptr<Shared>& shared, Job job);
  // The job with its family's place given back once it ran: the next job
  // waiting in the family is queued then.
  static Job releasing_family(const std::shared_ptr<Shared>& shared, Job job);
  // Lives as long as a thread or a queued job needs it.
  std::shared_ptr<Shared> shared_;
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
// The command's name is the task's family; `family_limit` 1 runs its calls
// one after another in the order they came (0: the pool's limit).
void spawn_async_command(const Invoke& invoke, TaskPreparer prepare, BlockingPool& pool = blocking_pool(),
                         size_t family_limit = 0);

}  // namespace zarvel
