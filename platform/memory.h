// Memory the allocator holds for the process but no longer uses, handed back
// to the system: after a burst of large short-lived buffers on many threads
// the allocator keeps them in its per-thread pools otherwise.
//
// Safe from any thread; costs a walk over the allocator's pools, so it is
// for the end of a burst, not for every free.
#pragma once

namespace zarvel {

void release_unused_memory();

}  // namespace zarvel
