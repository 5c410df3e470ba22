// Opens a link with the desktop's default handler (the browser for https).
//
// Safe from any thread. Waits for the opener's answer (a few seconds at
// most), not for the browser.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zarvel {

class LinkOpener {
 public:
  // The error number of an opener that failed after `open` had answered.
  using LateFailure = std::function<void(int error_number)>;

  virtual ~LinkOpener() = default;
  // Nothing on success; otherwise the system's error number, at most 32 (the
  // same range the desktop shell uses for its failures). An opener still at
  // work when `open` stops waiting counts as a success; should it fail after
  // all, `late` (unless empty) is told, on a thread of the opener's.
  virtual std::optional<int> open(const std::string& url, LateFailure late) = 0;
};

}  // namespace zarvel
