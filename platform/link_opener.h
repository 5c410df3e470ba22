// Opens a link with the desktop's default handler (the browser for https).
//
// Safe from any thread. Waits for the opener's answer (a few seconds at
// most), not for the browser. Failures carry the desktop's words for them.
#pragma once

#include <functional>
#include <string>

#include "platform/result.h"

namespace zarvel {

class LinkOpener {
 public:
  // Why an opening failed after `open` had answered.
  using LateFailure = std::function<void(const std::string& error)>;

  virtual ~LinkOpener() = default;
  // Ok once the link is open; else why not. An opener still at work when
  // `open` stops waiting counts as done; should it fail after all, `late`
  // (unless empty) is told why, on a thread of the opener's.
  virtual Status open(const std::string& url, LateFailure late) = 0;
};

}  // namespace zarvel
