#include "platform/linux/xdg_link_opener.h"

#include <cerrno>
#include <utility>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

// The desktop shell's failure numbers.
constexpr int kNotFound = 2;
constexpr int kNoAssociation = 31;
// xdg-open's exit codes for a missing file and for no app to open it with.
constexpr int kXdgOpenNotFound = 2;
constexpr int kXdgOpenNoTool = 3;

// What an exit code of xdg-open says about `what`; nothing for success.
std::optional<LaunchFailure> failure_of(int exit_code, const std::string& what) {
  if (exit_code == 0) return std::nullopt;
  if (exit_code == kXdgOpenNotFound) return LaunchFailure{kNotFound, ""};
  if (exit_code == kXdgOpenNoTool) return LaunchFailure{kNoAssociation, "No app is installed that opens \"" + what + "\""};
  // The reason first: a card shows the start of it.
  return LaunchFailure{kNoAssociation,
                       "xdg-open failed (exit code " + std::to_string(exit_code) + ") to open \"" + what + "\""};
}

}  // namespace

std::optional<LaunchFailure> open_with_xdg_open(ProcessLauncher& launcher, const std::string& what,
                                                LateLaunchFailure late, std::chrono::milliseconds wait) {
  SpawnRequest request;
  request.program = "xdg-open";
  request.args = {what};
  request.discard_output = true;
  ProcessLauncher::LateExit late_exit;
  if (late) {
    late_exit = [what, late = std::move(late)](int exit_code) {
      if (auto failure = failure_of(exit_code, what)) late(*failure);
    };
  }
  auto ran = launcher.run_and_wait(request, wait, std::move(late_exit));
  if (!ran.ok()) return LaunchFailure{kNoAssociation, "xdg-open could not be started: " + ran.error()};
  if (!ran.value()) return std::nullopt;
  return failure_of(*ran.value(), what);
}

std::optional<std::string> open_with_xdg_open_in_words(ProcessLauncher& launcher, const std::string& what,
                                                       std::function<void(const std::string& error)> late,
                                                       std::chrono::milliseconds wait) {
  // Only the 2 of a `what` gone meanwhile comes without words.
  auto text_of = [](const LaunchFailure& failure) { return failure.text.empty() ? errno_text(ENOENT) : failure.text; };
  LateLaunchFailure late_failure;
  if (late) late_failure = [late = std::move(late), text_of](const LaunchFailure& failure) { late(text_of(failure)); };
  if (auto failure = open_with_xdg_open(launcher, what, std::move(late_failure), wait)) return text_of(*failure);
  return std::nullopt;
}

Status XdgLinkOpener::open(const std::string& url, LateFailure late) {
  if (auto failure = open_with_xdg_open_in_words(launcher_, url, std::move(late))) return Error{*failure};
  return Status::Ok();
}

}  // namespace zarvel
