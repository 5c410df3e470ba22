// Child processes, started from an argument vector only: no shell ever sees a
// command line built from our input.
//
// Safe from any thread. The child is let go at once (never waited for).
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

struct SpawnRequest {
  std::string program;              // a path, or a name looked up on PATH
  std::vector<std::string> args;    // argv[1..]
  bool discard_output = true;       // stdout and stderr to the null device
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the child and returns at once; fills the system's error text on failure.
  virtual Status spawn_detached(const SpawnRequest& request) = 0;
};

// The real launcher (posix_spawn) of the running program.
ProcessLauncher& system_process_launcher();

}  // namespace zarvel
