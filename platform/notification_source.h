// The desktop notifications that other programs show, as a list of those
// currently open (on Linux: a monitor of the notification service's Notify
// calls on the session bus, with its replies and closings).
//
// Threads: used by the notification worker's thread only. The Linux
// implementation is platform/linux/notification_monitor.cpp; the fake is
// platform/fake/fake_notification_source.h.
//
// Return convention: failures are `Error`s with the system's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// One open notification as its sender gave it.
struct DesktopToast {
  uint32_t id = 0;
  // The sending app's display name; nothing when it cannot be read.
  std::optional<std::string> app_name;
  // The sending app's desktop id ("" when it names none).
  std::string app_id;
  // The notification's texts in order (title first); nothing when the
  // notification has no text part that can be read.
  std::optional<std::vector<std::string>> texts;
};

class NotificationSource {
 public:
  virtual ~NotificationSource() = default;
  // Starts listening, or, after the listener was lost, listens anew with
  // an empty list; fails when no listener can be had.
  virtual Status open() = 0;
  // Fine while the listener hears; once it has stopped hearing for good
  // (its bus went away), the reason, until `open` listens again.
  virtual Status listening() = 0;
  // Asks for the right to read other programs' notifications; true when
  // granted.
  virtual Result<bool> request_access() = 0;
  // The access as it stands, without asking.
  virtual Result<bool> access_status() = 0;
  // The open notifications, oldest first; an entry that cannot be read is
  // nothing.
  virtual Result<std::vector<std::optional<DesktopToast>>> notifications() = 0;
  // The picture the notification came with (an image file's or image
  // data's bytes, encoded as a file format), at most `byte_limit` bytes;
  // fails when there is none or it is larger.
  virtual Result<std::vector<uint8_t>> app_logo(const DesktopToast& toast, uint64_t byte_limit) = 0;
};

}  // namespace zarvel
