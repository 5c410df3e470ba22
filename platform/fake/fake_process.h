// A process launcher that records every request instead of starting it, and
// fails when told to. Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_hold.h"
#include "platform/process.h"

namespace zarvel {

class FakeProcessLauncher : public ProcessLauncher {
 public:
  std::mutex mu;
  std::vector<SpawnRequest> spawned;
  std::optional<std::string> fail_with;  // error text of every spawn when set

  // Each request as the one command line it stands for: program, then arguments.
  std::vector<std::vector<std::string>> command_lines() {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<std::vector<std::string>> lines;
    for (const SpawnRequest& r : spawned) {
      lines.push_back({r.program});
      lines.back().insert(lines.back().end(), r.args.begin(), r.args.end());
    }
    return lines;
  }

  Status spawn_detached(const SpawnRequest& request) override {
    std::lock_guard<std::mutex> lock(mu);
    spawned.push_back(request);
    if (fail_with) return Error{*fail_with};
    return Status::Ok();
  }

  // The answer of every run_and_wait that starts: the child's exit code, or
  // nothing for a child still running at the time-out.
  std::optional<int> exit_code = 0;
  FakeHold children;  // holds every run_and_wait while armed
  // The late listener of each child still running at the time-out, in
  // order: the test calls it with the exit code the child ends with.
  std::vector<LateExit> let_go;
  std::vector<std::chrono::milliseconds> waits;  // each run_and_wait's time-out, in order
  Result<std::optional<int>> run_and_wait(const SpawnRequest& request, std::chrono::milliseconds timeout,
                                          LateExit late_exit) override {
    {
      std::lock_guard<std::mutex> lock(mu);
      spawned.push_back(request);
      waits.push_back(timeout);
    }
    children.pass();
    std::lock_guard<std::mutex> lock(mu);
    if (fail_with) return Error{*fail_with};
    if (!exit_code) let_go.push_back(std::move(late_exit));
    return exit_code;
  }
};

}  // namespace zarvel
