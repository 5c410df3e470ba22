/*
 * Starts bash on a fixed script with its standard output on a pipe, and hands back the child
 * together with the pipe's reading end. The script polls the backlight and prints a line only when
 * the percentage differs from the last one printed. Its exit closes the pipe, which the reader
 * sees as a read of zero bytes. A small state shared with the reaping callback records that exit,
 * and terminate() sends no signal once it is set.
 */
#include "platform/linux/backlight_reader.h"

#include "platform/errno_text.h"
#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel {

// `read -t` on a pipe that nobody writes is bash's sleep without starting a
// process every cycle.
const char* const kBacklightReaderScript = R"SH(
parent=$1; root=$2; last=-2
exec 3<> <(:)
while kill -0 "$parent" 2>/dev/null; do
  b=-1
  for d in "$root"/*/; do
    cur=; max=
    read -r cur < "${d}brightness" 2>/dev/null
    read -r max < "${d}max_brightness" 2>/dev/null
    case "$cur$max" in ''|*[!0-9]*) continue ;; esac
    if [ "$max" -gt 0 ]; then b=$(( (cur * 100 + max / 2) / max )); break; fi
  done
  if [ "$b" != "$last" ]; then echo "$b" || exit 0; last=$b; fi
  read -t 0.6 -u 3
done
)SH";

namespace {

// Shared between the ReaderChild and the reaping callback, since either may outlast the other.
struct ChildState {
  std::mutex mu;
  bool exited = false;
};

class ReaderChild : public ChildProcess {
 public:
  ReaderChild(pid_t pid, std::shared_ptr<ChildState> state) : pid_(pid), state_(std::move(state)) {}
  Status terminate() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    // Once reaped the id may belong to another process: never signal it then.
    if (state_->exited) return Status::Ok();
    // ESRCH counts as success: there is no such process left to stop.
    if (kill(pid_, SIGTERM) != 0 && errno != ESRCH) return Error{errno_text(errno)};
    return Status::Ok();
  }

 private:
  pid_t pid_;
  std::shared_ptr<ChildState> state_;
};

// Owns the reading end of the pipe. read() waits for bytes and returns 0 once no writer is left; a
// wait broken off by a signal is taken up again. After the destructor closes the pipe, the script
// can't write its next line and ends.
class PipeStream : public ByteStream {
 public:
  explicit PipeStream(int fd) : fd_(fd) {}
  ~PipeStream() override { close(fd_); }
  Result<size_t> read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return Error{errno_text(errno)};
    }
  }

 private:
  int fd_;
};

}  // namespace

Result<StartedReader> BacklightReaderLauncher::start(uint32_t parent_pid) {
  int fds[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile. The copy that dup2
  // makes below lacks the flag, so the child keeps its standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return Error{errno_text(errno)};
  std::string pid_text = std::to_string(parent_pid);
  std::string root = root_.string();
  // The word after the script becomes $0, which makes the parent's id $1 and the folder $2. The
  // pointers lead into pid_text and root, so both strings must live until the spawn call has
  // returned.
  std::vector<char*> argv = {const_cast<char*>("/bin/bash"), const_cast<char*>("-c"),
                             const_cast<char*>(kBacklightReaderScript), const_cast<char*>("zarvel-brightness"),
                             pid_text.data(), root.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Result<pid_t> spawned = spawn_child(argv.data(), &actions, false);
  posix_spawn_file_actions_destroy(&actions);
  // This process must give up its own writing end, or the pipe would never report its end after
  // the child has gone.
  close(fds[1]);
  if (!spawned.ok()) {
    close(fds[0]);
    return Error{spawned.error()};
  }
  const pid_t pid = spawned.value();
  auto state = std::make_shared<ChildState>();
  reap_later(pid, [state] {
    std::lock_guard<std::mutex> lock(state->mu);
    state->exited = true;
  });
  return StartedReader{std::make_unique<ReaderChild>(pid, state), std::make_unique<PipeStream>(fds[0])};
}

}  // namespace zarvel
