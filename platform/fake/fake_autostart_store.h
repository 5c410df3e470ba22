// An autostart entry for tests: the entry as the desktop would hold it, a
// record of every call, and failures by operation. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/autostart_store.h"

namespace zarvel {

class FakeAutostartStore : public AutostartStore {
 public:
  std::mutex mu;
  std::optional<AutostartEntry> entry;
  // "read", "write" or "remove": fails with "fake failure: <op>".
  std::set<std::string> failing;
  // A write that reports success but leaves the entry as it was (a desktop
  // that does not keep it).
  bool drop_writes = false;
  std::vector<std::string> calls;

  Result<std::optional<AutostartEntry>> read() override {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back("read");
    if (failing.count("read")) return Error{"fake failure: read"};
    return entry;
  }
  Status write(const AutostartEntry& e) override {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back("write");
    if (failing.count("write")) return Error{"fake failure: write"};
    if (!drop_writes) entry = e;
    return Status::Ok();
  }
  Status remove() override {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back("remove");
    if (failing.count("remove")) return Error{"fake failure: remove"};
    entry.reset();
    return Status::Ok();
  }
};

}  // namespace zarvel
