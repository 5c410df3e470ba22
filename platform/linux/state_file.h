// The program's own JSON state files (the registry, ...), read as files a
// crash, a full disk or a hand edit may have left damaged or hostile: with a
// size limit (a huge file would hold its reader for seconds) and a depth
// limit (JSON values are copied and written recursively; a file of 200,000
// nested arrays would overflow the stack).
//
// Free functions; safe from any thread for different files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/json.h"
#include "platform/result.h"

namespace zarvel {

struct StateFileLimits {
  uint64_t max_bytes = 4 * 1024 * 1024;
  int max_depth = 32;
};

struct StateFile {
  Json value = Json::object();  // an empty object when there is no file, or it is damaged
  // Why the file was refused when it is damaged: empty, too large, not a JSON
  // object, nested too deep.
  std::optional<std::string> damage;
};

// Fails only when the file is there but cannot be read (then nothing should
// be written over it).
Result<StateFile> read_state_file(const std::filesystem::path& file, const StateFileLimits& limits = {});

// Renames a damaged file to "<name>.damaged", or "<name>.damaged-2" and so on
// when that is taken, so that what it held is kept and a fresh file can start.
// Returns the new path.
Result<std::filesystem::path> move_damaged_file_aside(const std::filesystem::path& file);

}  // namespace zarvel
