#include "core/blocking_pool.h"

#include <unordered_map>

#include "core/memory_growth_release.h"
#include "platform/memory.h"

namespace zarvel {

struct BlockingPool::Shared {
  struct Family {
    size_t running = 0;  // queued or running in the pool
    std::deque<Job> waiting;
  };
  std::mutex mu;
  std::condition_variable work;
  std::deque<Job> queue;
  std::unordered_map<std::string, Family> families;
  size_t threads = 0;
  size_t idle = 0;
  bool closed = false;
  ThreadStarter start_thread;
  size_t max_threads = 1;
  size_t family_limit = 1;
  std::chrono::milliseconds idle_time{0};
  std::function<void()> on_idle;
};

BlockingPool::BlockingPool(ThreadStarter start_thread, size_t max_threads, std::chrono::milliseconds idle_time,
                           std::function<void()> on_idle, size_t family_limit)
    : shared_(std::make_shared<Shared>()) {
  shared_->start_thread = start_thread ? std::move(start_thread) : guarded_thread_starter();
  shared_->max_threads = max_threads == 0 ? 1 : max_threads;
  shared_->family_limit = family_limit == 0 ? 1 : family_limit;
  shared_->idle_time = idle_time;
  shared_->on_idle = std::move(on_idle);
}

BlockingPool::~BlockingPool() {
  std::deque<Job> cancelled;
  {
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->closed = true;
    cancelled.swap(shared_->queue);
    for (auto& [name, family] : shared_->families) {
      for (Job& job : family.waiting) cancelled.push_back(std::move(job));
      family.waiting.clear();
    }
  }
  shared_->work.notify_all();
  for (Job& job : cancelled) {
    if (job.cancel) job.cancel();
  }
}

Status BlockingPool::submit(Job job) {
  if (job.family.empty()) return enqueue(shared_, std::move(job));
  {
    std::lock_guard<std::mutex> lock(shared_->mu);
    if (shared_->closed) return Error{"the pool is shutting down"};
    Shared::Family& family = shared_->families[job.family];
    const size_t limit = job.family_limit ? job.family_limit : shared_->family_limit;
    if (family.running >= limit) {
      family.waiting.push_back(std::move(job));
      return Status::Ok();
    }
    ++family.running;
  }
  const std::string name = job.family;
  Status queued = enqueue(shared_, releasing_family(shared_, std::move(job)));
  if (!queued.ok()) {
    std::lock_guard<std::mutex> lock(shared_->mu);
    Shared::Family& family = shared_->families[name];
    --family.running;
    if (family.running == 0 && family.waiting.empty()) shared_->families.erase(name);
  }
  return queued;
}

BlockingPool::Job BlockingPool::releasing_family(const std::shared_ptr<Shared>& shared, Job job) {
  std::weak_ptr<Shared> weak = shared;
  auto release = [weak, name = job.family] {
    std::shared_ptr<Shared> shared = weak.lock();
    if (!shared) return;
    Job next;
    {
      std::lock_guard<std::mutex> lock(shared->mu);
      auto it = shared->families.find(name);
      if (it == shared->families.end()) return;
      if (it->second.waiting.empty() || shared->closed) {
        if (--it->second.running == 0 && it->second.waiting.empty()) shared->families.erase(it);
        return;
      }
      next = std::move(it->second.waiting.front());
      it->second.waiting.pop_front();
    }
    // The family's place passes to the next job; called on a pool thread,
    // so a thread is there to pick it up.
    std::function<void()> cancel = next.cancel;
    if (!enqueue(shared, releasing_family(shared, std::move(next))).ok() && cancel) cancel();
  };
  Job wrapped;
  wrapped.run = [run = std::move(job.run), release] {
    try {
      run();
    } catch (...) {
      release();
      throw;
    }
    release();
  };
  wrapped.cancel = std::move(job.cancel);
  return wrapped;
}

Status BlockingPool::enqueue(const std::shared_ptr<Shared>& shared, Job job) {
  std::lock_guard<std::mutex> lock(shared->mu);
  if (shared->closed) return Error{"the pool is shutting down"};
  shared->queue.push_back(std::move(job));
  if (shared->idle >= shared->queue.size()) {
    shared->work.notify_one();
    return Status::Ok();
  }
  if (shared->threads < shared->max_threads) {
    Status started = shared->start_thread([shared] { serve(shared); });
    if (started.ok()) {
      ++shared->threads;
      return Status::Ok();
    }
    if (shared->threads == 0) {
      // Nobody would ever pick the job up.
      shared->queue.pop_back();
      return started;
    }
  }
  // Every thread is busy: the job waits for the next one that frees up.
  return Status::Ok();
}

void BlockingPool::serve(std::shared_ptr<Shared> shared) {
  std::unique_lock<std::mutex> lock(shared->mu);
  for (;;) {
    if (!shared->queue.empty()) {
      Job job = std::move(shared->queue.front());
      shared->queue.pop_front();
      lock.unlock();
      try {
        job.run();
      } catch (...) {
        // Jobs catch their own failures; this only keeps the thread serving.
      }
      lock.lock();
      if (shared->queue.empty() && shared->threads - shared->idle == 1 && shared->on_idle) {
        lock.unlock();
        shared->on_idle();
        lock.lock();
      }
      continue;
    }
    if (shared->closed) break;
    ++shared->idle;
    bool woke = shared->work.wait_for(lock, shared->idle_time,
                                      [&] { return !shared->queue.empty() || shared->closed; });
    --shared->idle;
    if (!woke) break;
  }
  --shared->threads;
}

BlockingPool& blocking_pool() {
  // Bursts of large replies (web bodies of megabytes, on up to 64 threads)
  // leave the allocator holding memory nobody uses: it goes back once the
  // burst is over, if the burst grew the process enough to be worth the
  // allocator's locks (see memory_growth_release.h). A burst of one command
  // takes at most a quarter of the threads: a call of another waits at most
  // for the next thread to free up, never behind the burst.
  static auto* release =
      new MemoryGrowthRelease(resident_memory_bytes, release_unused_memory, kReleaseGrowthBytes);
  static BlockingPool* pool = new BlockingPool({}, 64, std::chrono::seconds(30), [] { release->at_spell_end(); },
                                               16);  // lives until the process ends
  return *pool;
}

}  // namespace zarvel
