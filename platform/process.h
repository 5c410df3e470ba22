// Child processes, started from an argument vector only: no shell ever sees a
// command line built from our input.
//
// Safe from any thread.
#pragma once

#include <chrono>
#include <functional>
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
  // The exit code of a child that ended after its wait was over.
  using LateExit = std::function<void(int exit_code)>;

  virtual ~ProcessLauncher() = default;
  // Starts the child and returns at once; fills the system's error text on failure.
  virtual Status spawn_detached(const SpawnRequest& request) = 0;
  // Starts the child and waits up to `timeout` for it to end: its exit code
  // (128 + the signal's number when a signal ended it), or nothing when it
  // is still running. It is then let go, and `late_exit` (unless empty) gets
  // its exit code once it ends, on a thread of the launcher's. Fails when it
  // cannot be started.
  virtual Result<std::optional<int>> run_and_wait(const SpawnRequest& request, std::chrono::milliseconds timeout,
                                                  LateExit late_exit) = 0;
};

}  // namespace zarvel
