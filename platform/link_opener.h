// Opens a link with the desktop's default handler (the browser for https).
//
// Safe from any thread. Waits for the opener's answer (a few seconds at
// most), not for the browser.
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
