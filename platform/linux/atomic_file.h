// Replacing a small file whole: the new text goes to a temporary file beside
// it, which is then renamed over it, so a reader sees the old text or the
// new, never a part. Missing parent folders are created.
//
// Safe from any thread (the temporary file is named after the process; one
// writer per file at a time).
#pragma once

#include <filesystem>
#include <string>

#include "platform/result.h"

namespace zarvel {

Status write_file_atomically(const std::filesystem::path& file, const std::string& text);

}  // namespace zarvel
