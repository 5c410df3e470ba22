#include "platform/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zarvel {
namespace {

int64_t resident_mib() {
  long pages_total = 0, pages_resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(f);
  }
  return int64_t(pages_resident) * sysconf(_SC_PAGESIZE) / (1 << 20);
}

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
