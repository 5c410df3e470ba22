#include "platform/memory.h"

#include <malloc.h>

namespace zarvel {

void release_unused_memory() { malloc_trim(0); }

}  // namespace zarvel
