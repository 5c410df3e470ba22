// LinkOpener that hands the link to the desktop's default handler through
// xdg-open, started from an argument vector. Safe from any thread.
#pragma once

#include "platform/link_opener.h"
#include "platform/process.h"

namespace zarvel {

class XdgLinkOpener : public LinkOpener {
 public:
  explicit XdgLinkOpener(ProcessLauncher& launcher) : launcher_(launcher) {}
  // xdg-open's failures answer in the desktop shell's range: 2 when the
  // target cannot be found (its exit code 2), otherwise 31, "no application
  // could open the link" (it could not be started, found no tool, or the
  // tool failed). An opener still running after the time-out has handed the
  // link over and counts as done.
  std::optional<int> open(const std::string& url) override;

  static constexpr std::chrono::milliseconds kOpenerTimeout{3000};

 private:
  ProcessLauncher& launcher_;
};

}  // namespace zarvel
