// Test helper: a private X server (Xvfb, which picks its own free display)
// for the tests of the X11 parts, and the child processes those tests start
// beside it. DISPLAY names the server while it runs.
//
// Included by tests only; one server per test, started and ended on the
// test's thread.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace zarvel {

// Starts `argv` with `stdin_fd` (if not negative) as its standard input;
// -1 when it cannot be started.
inline pid_t spawn_test_process(const std::vector<std::string>& argv, int stdin_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline void stop_test_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

class PrivateXvfb {
 public:
  // Empty when the server did not come up.
  std::string start(const std::string& screen = "320x200x24") {
    int fds[2];
    if (pipe(fds) != 0) return "";
    // -noreset: when a test's last client leaves (between two owners, say),
    // a resetting server refuses the next connection for a moment.
    pid_ = spawn_test_process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                               "-screen", "0", screen});
    close(fds[1]);
    std::string number;
    char ch;
    while (pid_ > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) return "";
    std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    return display;
  }
  ~PrivateXvfb() { stop_test_process(pid_); }

 private:
  pid_t pid_ = -1;
};

}  // namespace zarvel
