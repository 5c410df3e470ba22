// A notification source for tests: a scripted list, logos by app id,
// failures of each step on request, and a listener lost until it opens
// again.
//
// Not thread-safe: the test thread drives the worker's poll itself.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/notification_source.h"

namespace zarvel {

class FakeNotificationSource : public NotificationSource {
 public:
  std::optional<std::string> open_error;
  std::optional<std::string> lost;  // why the listener stopped hearing
  int opens = 0;
  Result<bool> access = true;
  Result<bool> status = true;
  bool list_fails = false;
  std::vector<std::optional<DesktopToast>> open_list;
  std::map<std::string, std::vector<uint8_t>> logos;  // by app id; missing = none
  int logo_reads = 0;

  Status open() override {
    ++opens;
    if (open_error) return Error{*open_error};
    lost.reset();
    return Status::Ok();
  }
  Status listening() override {
    if (lost) return Error{*lost};
    return Status::Ok();
  }
  Result<bool> request_access() override { return access; }
  Result<bool> access_status() override { return status; }
  Result<std::vector<std::optional<DesktopToast>>> notifications() override {
    if (list_fails) return Error{"fake: list unavailable"};
    return open_list;
  }
  Result<std::vector<uint8_t>> app_logo(const DesktopToast& toast, uint64_t byte_limit) override {
    ++logo_reads;
    auto it = logos.find(toast.app_id);
    if (it == logos.end()) return Error{"fake: no picture"};
    if (it->second.size() > byte_limit) return Error{"fake: picture too large"};
    return it->second;
  }
};

}  // namespace zarvel
