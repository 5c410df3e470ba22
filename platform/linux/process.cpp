#include "platform/process.h"

#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace zarvel {
namespace {

class PosixSpawnLauncher : public ProcessLauncher {
 public:
  Status spawn_detached(const SpawnRequest& request) override {
    if (request.program.empty()) return Error{"no program to start"};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const auto& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.discard_output) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ChildSpawnAttributes attr;
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, request.program.c_str(), &actions, attr.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return Error{std::strerror(rc)};
    // Children are never waited for by their callers.
    reap_later(pid);
    return Status::Ok();
  }
};

}  // namespace

ProcessLauncher& system_process_launcher() {
  static PosixSpawnLauncher launcher;
  return launcher;
}

}  // namespace zarvel
