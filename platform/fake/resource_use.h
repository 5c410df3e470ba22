// Test helper: what the test's own process has used so far (peak resident
// memory and CPU time, from getrusage), so a test can bound what a piece of
// hostile input costs without sleeping or timing anything on the wall clock.
//
// Included by tests only.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace zarvel {

struct ResourceUse {
  int64_t peak_rss_mib = 0;
  double cpu_seconds = 0;
};

inline ResourceUse resource_use_now() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  ResourceUse u;
  u.peak_rss_mib = r.ru_maxrss / 1024;
  u.cpu_seconds = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  return u;
}

// The growth of the peak and the CPU time spent since `before`.
inline ResourceUse resource_use_since(const ResourceUse& before) {
  ResourceUse now = resource_use_now();
  return {now.peak_rss_mib - before.peak_rss_mib, now.cpu_seconds - before.cpu_seconds};
}

}  // namespace zarvel
