// The blocking pool: work that may block for seconds (a command's task, a
// package-database query) runs on its threads, so the event loop never
// waits for it. Threads come from the program's one thread starter
// (core/thread_start.h) unless a test hands in its own.
//
// Threads: safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/thread_start.h"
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
  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // instead of run, when the pool goes away first
    std::string family;            // empty: no family, never held back
    size_t family_limit = 0;       // 0: the pool's own limit
  };

  // `on_idle` runs on the thread that finishes the last job of a busy spell
  // (the queue empty, every other thread idle). An empty `start_thread`
  // stands for `start_guarded_thread`.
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

}  // namespace zarvel
