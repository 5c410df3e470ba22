#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zarvel {
namespace {

int64_t resident_mib() { return int64_t(resident_memory_bytes() >> 20); }

TEST(ReleaseUnusedMemory, gives_back_what_a_worker_thread_freed) {
  // 192 MiB in blocks the allocator keeps in the worker's own pool; the last
  // block stays, so nothing is handed back on its own when the rest is freed.
  std::unique_ptr<char[]> kept;
  std::thread worker([&] {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 3072; ++i) {
      blocks.emplace_back(new char[64 * 1024]);
      std::memset(blocks.back().get(), 1, 64 * 1024);
    }
    kept = std::move(blocks.back());
    blocks.pop_back();
  });
  worker.join();
  int64_t before = resident_mib();
  release_unused_memory();
  EXPECT_GT(before - resident_mib(), 128);
}

}  // namespace
}  // namespace zarvel
