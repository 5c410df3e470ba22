// Memory the allocator holds for the process but no longer uses, handed back
// to the system: after a burst of large short-lived buffers on many threads
// the allocator keeps them in its per-thread pools otherwise.
//
// Safe from any thread. Handing back costs a walk over the allocator's
// pools with each pool's lock held (tens of milliseconds after a burst, and
// every thread that allocates meanwhile waits, the event loop among them),
// so it is for the end of a burst, not for every free.
#pragma once

#include <cstddef>

namespace zarvel {

void release_unused_memory();

// The process's resident memory in bytes; 0 when the system does not say.
size_t resident_memory_bytes();

}  // namespace zarvel
