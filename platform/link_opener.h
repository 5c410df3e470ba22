// Opens a link with the desktop's default handler (the browser for https).
//
// Safe from any thread; returns at once without waiting for the handler.
#pragma once

#include <optional>
#include <string>

namespace zarvel {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Nothing on success; otherwise the system's error number, at most 32 (the
  // same range the desktop shell uses for its failures).
  virtual std::optional<int> open(const std::string& url) = 0;
};

}  // namespace zarvel
