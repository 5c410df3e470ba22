// LinkOpener that hands the link to the desktop's default handler through
// xdg-open, started from an argument vector. Safe from any thread.
#pragma once

#include "platform/link_opener.h"
#include "platform/process.h"

namespace zarvel {

class XdgLinkOpener : public LinkOpener {
 public:
  explicit XdgLinkOpener(ProcessLauncher& launcher) : launcher_(launcher) {}
  // A handler that cannot be started answers 31, "no application is
  // associated with the link".
  std::optional<int> open(const std::string& url) override;

 private:
  ProcessLauncher& launcher_;
};

}  // namespace zarvel
