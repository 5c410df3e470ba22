// Programs that hold a video capture device (/dev/video*) open, found by
// walking the open files of every process this user may inspect. The
// program is named by its executable's path.
//
// Safe from any thread. The walk stops at the first error other than a
// process that ended or may not be inspected, keeping what it found.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

Result<std::vector<std::string>> programs_with_video_devices(const std::filesystem::path& proc_root);

}  // namespace zarvel
