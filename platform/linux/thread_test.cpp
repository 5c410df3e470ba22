/*
 * Exercises the blocking thread helpers with real threads: the requested stack size, the thread
 * each body runs on, and the wait for the end.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace zarvel {
namespace {

TEST(Thread, runs_the_body_on_a_thread_with_the_asked_stack_and_waits) {
  size_t stack = 0;
  std::thread::id id;
  Status s = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is what it really got. The join lets
    // the test read `stack` and `id` without a lock.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    id = std::this_thread::get_id();
  });
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_NE(id, std::this_thread::get_id());
}

TEST(Thread, parallel_bodies_run_on_threads_of_their_own_and_all_end_before_the_return) {
  std::mutex mu;
  std::vector<std::thread::id> ids;
  std::vector<std::function<void()>> bodies(4, [&] {
    std::lock_guard<std::mutex> lock(mu);
    ids.push_back(std::this_thread::get_id());
  });
  run_in_parallel(bodies);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), std::this_thread::get_id()), 1) << "one runs on the caller";
  // Sorted so that `unique` finds any repeat. Ids cannot be reused meanwhile, as the threads are
  // joined only after all have been started.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each body had a thread of its own";
}

}  // namespace
}  // namespace zarvel
