// Reading a regular file that another program named (a player's artwork, a
// notification's picture) without letting it decide how much is read.
//
// Free function: safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// At most `limit` + 1 bytes of the regular file at `path`, so the caller can
// tell "exactly the limit" from "more"; fails for anything but a regular
// file (a FIFO or a device would block or never end).
Result<std::vector<uint8_t>> read_regular_file_limited(const std::string& path, uint64_t limit);

}  // namespace zarvel
