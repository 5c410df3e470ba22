#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/fake/test_files.h"
#include "platform/linux/linux_platform.h"
#include "platform/process.h"

namespace zarvel {
namespace {

const std::unique_ptr<ProcessLauncher> linux_launcher = make_posix_spawn_launcher();

namespace fs = std::filesystem;

TEST(ProcessLauncher, arguments_reach_the_child_untouched_by_any_shell) {
  TempDir dir;
  std::string name = (dir.path() / "a b; $(touch pwned) 'q'").string();
  SpawnRequest r{"touch", {name}, true};
  ASSERT_TRUE(linux_launcher->spawn_detached(r).ok());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(name) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(ProcessLauncher, a_missing_program_fails_with_the_system_text) {
  Status s = linux_launcher->spawn_detached({"/nonexistent/zarvel-no-such-program", {}, true});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "No such file or directory");
}

TEST(ProcessLauncher, run_and_wait_answers_the_exit_code_or_nothing_while_the_child_runs) {
  using std::chrono::milliseconds;
  Result<std::optional<int>> ended = linux_launcher->run_and_wait({"sh", {"-c", "exit 3"}, true}, milliseconds(60'000));
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended.value(), 3);

  Result<std::optional<int>> running = linux_launcher->run_and_wait({"sleep", {"1"}, true}, milliseconds(20));
  ASSERT_TRUE(running.ok());
  EXPECT_EQ(running.value(), std::nullopt);

  EXPECT_FALSE(linux_launcher->run_and_wait({"/nonexistent/zarvel-no-such-program", {}, true}, milliseconds(20)).ok());
}

TEST(ProcessLauncher, a_child_gets_stdin_stdout_and_stderr_only) {
  TempDir dir;
  // Held as libraries hold theirs: without close-on-exec.
  const int held = ::open(dir.path().c_str(), O_RDONLY);
  ASSERT_GT(held, STDERR_FILENO);
  const std::string listing = (dir.path() / "fds").string();
  // The shell's own descriptors, listed by a child of its own so that
  // neither the listing's descriptor nor a redirection's counts.
  const std::string list_fds = "find /proc/$$/fd -mindepth 1 -fprintf \"$0\" '%f\\n'; exit";
  Result<std::optional<int>> ran =
      linux_launcher->run_and_wait({"sh", {"-c", list_fds, listing}, true}, std::chrono::minutes(1));
  ::close(held);
  ASSERT_TRUE(ran.ok());
  ASSERT_EQ(ran.value(), 0);
  std::istringstream fds(read_file_bytes(listing));
  int fd = 0, count = 0;
  while (fds >> fd) {
    EXPECT_LE(fd, STDERR_FILENO) << "inherited descriptor " << fd;
    ++count;
  }
  EXPECT_GE(count, 2) << "stdout and stderr at least";
}

}  // namespace
}  // namespace zarvel
