// Opening a link, a document or a folder with the desktop's default app
// through xdg-open, started from an argument vector: the LinkOpener of
// links, and the same opening for the app catalog and the file shell. Safe
// from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/app_catalog.h"
#include "platform/link_opener.h"
#include "platform/process.h"

namespace zarvel {

// How long xdg-open is given to say whether it could open something; a busy
// one takes two seconds to find it has nothing to use.
inline constexpr std::chrono::milliseconds kOpenerTimeout{3000};

// Hands `what` to xdg-open and waits up to `wait` for its answer.
// xdg-open ends at once where it finds nothing to open `what` with, but where
// it does it may stay as long as the app it started runs: still running then
// counts as opened, and should it fail after that, `late` (unless empty) is
// told why, on a thread of the launcher's. Nothing when opened; else why not
// in the desktop shell's range (2 when `what` is not there, otherwise 31, "no
// app could open it") and, where xdg-open says more than the number, in
// words: the same failure, whether it comes now or late.
std::optional<LaunchFailure> open_with_xdg_open(ProcessLauncher& launcher, const std::string& what,
                                                LateLaunchFailure late,
                                                std::chrono::milliseconds wait = kOpenerTimeout);

// open_with_xdg_open for whoever shows why, not a number: every failure in
// words, a `what` that is not there in the system's ("No such file or
// directory"). Nothing when opened.
std::optional<std::string> open_with_xdg_open_in_words(ProcessLauncher& launcher, const std::string& what,
                                                       std::function<void(const std::string& error)> late,
                                                       std::chrono::milliseconds wait = kOpenerTimeout);

class XdgLinkOpener : public LinkOpener {
 public:
  explicit XdgLinkOpener(ProcessLauncher& launcher) : launcher_(launcher) {}
  // open_with_xdg_open_in_words's failures.
  Status open(const std::string& url, LateFailure late) override;

 private:
  ProcessLauncher& launcher_;
};

}  // namespace zarvel
