#include "platform/linux/spawn.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/errno_text.h"

extern char** environ;

namespace zarvel {
namespace {

std::vector<std::string> copy_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

// The environment as the program was given it, copied before main runs:
// the variables it sets later are for its own web processes (gtk_app.cpp),
// not for what the user starts from the island.
const std::vector<std::string> kGivenEnvironment = copy_environment();

class ChildSpawnAttributes {
 public:
  ChildSpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~ChildSpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

Result<pid_t> spawn_child(char* const argv[], posix_spawn_file_actions_t* actions, bool search_path) {
  // Closed in the child rather than opened close-on-exec here: libraries in
  // this process open theirs without it (the random device, the sound
  // server's shared memory, the sockets of web requests under way), and an
  // app started from the island would keep them for as long as it runs.
  int rc = posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
  if (rc != 0) return Error{errno_text(rc)};
  ChildSpawnAttributes attr;
  std::vector<char*> env;
  for (const std::string& e : kGivenEnvironment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_t pid = 0;
  rc = search_path ? posix_spawnp(&pid, argv[0], actions, attr.get(), argv, env.data())
                   : posix_spawn(&pid, argv[0], actions, attr.get(), argv, env.data());
  if (rc != 0) return Error{errno_text(rc)};
  return pid;
}

void reap_later(pid_t pid, std::function<void()> on_exit) {
  try {
    std::thread([pid, on_exit = std::move(on_exit)] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (on_exit) on_exit();
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace zarvel
