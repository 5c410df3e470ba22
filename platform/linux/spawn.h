// What every child process of ours shares: it starts with default signal
// handling, an empty signal mask and the environment this process was
// given, not whatever this process (GTK, WebKit) changed; it gets stdin, stdout and stderr only, never the descriptors this
// process holds; and its exit status is collected so that no zombie stays.
//
// Safe from any thread.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <functional>

#include "platform/result.h"

namespace zarvel {

// Starts `argv[0]` (looked up on PATH when `search_path`) with `argv` and
// the environment this process was given as it started, whatever it set
// since. `actions` sets up descriptors 0 to 2 (the
// null device, a pipe end); every descriptor above them is then closed in
// the child. Fails with the system's text, also when the program cannot be
// run.
Result<pid_t> spawn_child(char* const argv[], posix_spawn_file_actions_t* actions, bool search_path);

// Waits for the child on a thread of its own, then runs `on_exit` (if any).
// Without a thread the child is left a zombie after it ends.
void reap_later(pid_t pid, std::function<void()> on_exit = nullptr);

}  // namespace zarvel
