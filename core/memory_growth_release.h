// Decides when the end of a busy spell of the blocking pool is worth handing
// the allocator's unused memory back: only once the process has grown by a
// step since the lowest size seen after the last release. Handing back holds
// the allocator's locks for tens of milliseconds, during which the event loop
// waits at its next allocation; most spells are one small command (a file's
// facts, a short web answer) that leaves nothing worth that wait behind. A
// burst of large buffers grows the process by far more than the step, so its
// memory still goes back when it ends, and what is kept stays under a step.
//
// Safe from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>

namespace zarvel {

class MemoryGrowthRelease {
 public:
  // `resident_bytes` reads the process's size (0: unknown, nothing is
  // released); `release` hands the unused memory back. The first reading,
  // taken here, is the starting size.
  MemoryGrowthRelease(std::function<size_t()> resident_bytes, std::function<void()> release, size_t step);

  // Releases when the process is `step` or more above the lowest size seen
  // since the last release; that size is then read anew.
  void at_spell_end();

 private:
  std::mutex mu_;
  std::function<size_t()> resident_bytes_;
  std::function<void()> release_;
  size_t step_;
  size_t lowest_;
};

// Growth after which a spell's end hands memory back.
inline constexpr size_t kReleaseGrowthBytes = size_t(16) << 20;

}  // namespace zarvel
