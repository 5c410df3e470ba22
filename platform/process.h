// Child processes, started from an argument vector only: no shell ever sees a
// command line built from our input.
//
// Safe from any thread.
#pragma once

#include <chrono>
#include <optional>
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
  // Starts the child and waits up to `timeout` for it to end: its exit code
  // (128 + the signal's number when a signal ended it), or nothing when it
  // is still running (it is then let go). Fails when it cannot be started.
  virtual Result<std::optional<int>> run_and_wait(const SpawnRequest& request, std::chrono::milliseconds timeout) = 0;
};

}  // namespace zarvel
