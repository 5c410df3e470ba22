/*
 * Starts child processes from a SpawnRequest and either leaves them to run or waits a bounded time
 * for their exit code. Both calls go through `start`, which builds the argument array and the
 * output redirection. `run_and_wait` then hands the pid to a detached thread that blocks in
 * waitpid, and the two threads meet in a shared ExitSlot, whose mutex decides whether the caller
 * or the late listener gets the code.
 */
#include "platform/linux/linux_platform.h"
#include "platform/process.h"

#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel {
namespace {

// Collects the child's exit status on a thread of its own, so no zombie
// stays, and hands the status to `ended`.
void collect_exit_status(pid_t pid, std::function<void(int status)> ended) {
  std::thread([pid, ended = std::move(ended)] {
    int status = 0;
    // A signal can interrupt waitpid before the child has ended; that is no answer yet, so the
    // call is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended(status);
  }).detach();
}

// Owned jointly by the waiting caller and the collecting thread, so it outlives whichever finishes
// first.
struct ExitSlot {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<int> code;
  // Set under the lock by a waiter that gave up before the child ended: the
  // child's end then goes to `late_exit`; one that ended first never does.
  bool let_go = false;
  ProcessLauncher::LateExit late_exit;
};

class PosixSpawnLauncher : public ProcessLauncher {
 public:
  Status spawn_detached(const SpawnRequest& request) override {
    Result<pid_t> pid = start(request);
    if (!pid.ok()) return pid.status();
    reap_later(pid.value());
    return Status::Ok();
  }

  Result<std::optional<int>> run_and_wait(const SpawnRequest& request, std::chrono::milliseconds timeout,
                                          LateExit late_exit) override {
    Result<pid_t> pid = start(request);
    if (!pid.ok()) return Error{pid.error()};
    auto slot = std::make_shared<ExitSlot>();
    collect_exit_status(pid.value(), [slot](int status) {
      // A normal exit gives its own code, so `exit 3` yields 3; death by a signal gives 128 plus
      // its number, so SIGKILL (9) yields 137.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      LateExit late;
      {
        std::lock_guard<std::mutex> lock(slot->mu);
        slot->code = code;
        // Moved out under the lock but called after it, so a slow listener never runs with the
        // slot's mutex held.
        if (slot->let_go) late = std::move(slot->late_exit);
        slot->cv.notify_all();
      }
      if (late) late(code);
    });
    std::unique_lock<std::mutex> lock(slot->mu);
    slot->cv.wait_for(lock, timeout, [&] { return slot->code.has_value(); });
    // The lock is held again here: either the code has arrived and is returned, or `let_go` is set
    // before the collector can look, so the exit is reported to one side and not both.
    if (!slot->code) {
      slot->let_go = true;
      slot->late_exit = std::move(late_exit);
    }
    return slot->code;
  }

 private:
  Result<pid_t> start(const SpawnRequest& request) {
    if (request.program.empty()) return Error{"no program to start"};
    std::vector<char*> argv;
    // The array borrows the request's strings, so the request must stay alive until the spawn
    // returns.
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const auto& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.discard_output) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    Result<pid_t> pid = spawn_child(argv.data(), &actions, true);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> make_posix_spawn_launcher() { return std::make_unique<PosixSpawnLauncher>(); }

}  // namespace zarvel
