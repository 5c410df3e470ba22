// Which apps use the microphone or the camera right now, by display name:
// what the system sampler sends in its `mic` and `cam` lists.
//
// A program is named by its entry in the source: the executable's path with
// every path separator written as "#" (so a path and a name of the
// per-program store read the same way), or an app package's family name.
//
// Threads: safe from any thread; nothing is kept between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/capability_use.h"

namespace zarvel {

// The name an entry is shown with: the last "#"-separated part without a
// trailing ".exe" (any letter case); for a package family name
// ("Publisher.App_hash") the part after the last "." before the first "_".
std::string capability_display_name(std::string_view entry);

// The executable's path as an entry: "/" (and "\") become "#".
std::string capability_entry_of_path(std::string_view path);

// Display names of the programs using `capability` now, sorted by bytes,
// without repeats; empty when the source cannot be read.
std::vector<std::string> apps_using_capability(CapabilityUse& source, Capability capability);

}  // namespace zarvel
