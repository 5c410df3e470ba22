// A process launcher that records every request instead of starting it, and
// fails when told to. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/process.h"

namespace zarvel {

class FakeProcessLauncher : public ProcessLauncher {
 public:
  std::mutex mu;
  std::vector<SpawnRequest> spawned;
  std::optional<std::string> fail_with;  // error text of every spawn when set

  Status spawn_detached(const SpawnRequest& request) override {
    std::lock_guard<std::mutex> lock(mu);
    spawned.push_back(request);
    if (fail_with) return Error{*fail_with};
    return Status::Ok();
  }
};

}  // namespace zarvel
