/*
 * Compares the size at each spell's end with the lowest kept one, under one lock, and releases
 * once the gap reaches the step.
 */
#include "core/memory_growth_release.h"

namespace zarvel {

MemoryGrowthRelease::MemoryGrowthRelease(std::function<size_t()> resident_bytes, std::function<void()> release,
                                         size_t step)
    : resident_bytes_(std::move(resident_bytes)), release_(std::move(release)), step_(step) {
  lowest_ = resident_bytes_();
}

void MemoryGrowthRelease::at_spell_end() {
  std::lock_guard<std::mutex> lock(mu_);
  size_t now = resident_bytes_();
  if (now == 0) return;
  // Also adopts the first known size after an unknown one, and keeps the subtraction below from
  // wrapping.
  if (lowest_ == 0 || now < lowest_) lowest_ = now;
  if (now - lowest_ < step_) return;
  release_();
  lowest_ = resident_bytes_();
}

}  // namespace zarvel
