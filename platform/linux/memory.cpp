/*
 * Hands freed heap memory back to the system and measures the process's resident memory, reporting
 * 0 when that fails.
 */
#include "platform/memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace zarvel {

void release_unused_memory() { malloc_trim(0); }

size_t resident_memory_bytes() {
  long pages_total = 0, pages_resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
  std::fclose(f);
  long page = sysconf(_SC_PAGESIZE);
  // The kernel counts in pages: 2560 resident pages of 4096 bytes give 10485760.
  return pages_resident > 0 && page > 0 ? size_t(pages_resident) * size_t(page) : 0;
}

}  // namespace zarvel
