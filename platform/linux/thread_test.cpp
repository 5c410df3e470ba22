#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/thread.h"

namespace zarvel {
namespace {

TEST(Thread, runs_the_body_on_a_thread_with_the_asked_stack_and_waits) {
  size_t stack = 0;
  std::thread::id id;
  Status s = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    id = std::this_thread::get_id();
  });
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace zarvel
