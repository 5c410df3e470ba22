/*
 * Runs the Linux launcher against real programs and checks what a child receives (arguments,
 * environment, descriptors) and how its end is reported. A detached child is observed through the
 * file it leaves behind. The others are judged by the answer of `run_and_wait`: an exit code, no
 * value when the wait ran out, or an error when the start failed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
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
  // One file name with a space, a semicolon, quotes and a command substitution. A shell would
  // split it and run `touch pwned`, leaving the file that the last check looks for.
  std::string name = (dir.path() / "a b; $(touch pwned) 'q'").string();
  SpawnRequest r{"touch", {name}, true};
  ASSERT_TRUE(linux_launcher->spawn_detached(r).ok());
  // `spawn_detached` returns without waiting for the child, so the file is polled for, with a
  // generous limit for a loaded machine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(name) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(ProcessLauncher, a_child_gets_the_environment_the_program_was_given_not_what_it_set_since) {
  // The child's shell does the checking: it exits with 0 only if PATH is there and the variable
  // set just now is not, so neither an empty environment nor the current one would pass.
  setenv("ZARVEL_SET_WHILE_RUNNING", "1", 1);
  Result<std::optional<int>> ended = linux_launcher->run_and_wait(
      {"sh", {"-c", "test -n \"$PATH\" && test -z \"$ZARVEL_SET_WHILE_RUNNING\""}, true},
      std::chrono::milliseconds(60'000), nullptr);
  unsetenv("ZARVEL_SET_WHILE_RUNNING");
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended.value(), 0);
}

TEST(ProcessLauncher, a_missing_program_fails_with_the_system_text) {
  // The failed start is reported by the call itself, not as the exit code of a child.
  Status s = linux_launcher->spawn_detached({"/nonexistent/zarvel-no-such-program", {}, true});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "No such file or directory");
}

TEST(ProcessLauncher, run_and_wait_answers_the_exit_code_or_nothing_while_the_child_runs) {
  using std::chrono::milliseconds;
  Result<std::optional<int>> ended = linux_launcher->run_and_wait({"sh", {"-c", "exit 3"}, true}, milliseconds(60'000), nullptr);
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended.value(), 3);

  // The child sleeps for 1 s against a wait of 20 ms. Running out of time is a success without a
  // value, unlike the failed start below.
  Result<std::optional<int>> running = linux_launcher->run_and_wait({"sleep", {"1"}, true}, milliseconds(20), nullptr);
  ASSERT_TRUE(running.ok());
  EXPECT_EQ(running.value(), std::nullopt);

  EXPECT_FALSE(linux_launcher->run_and_wait({"/nonexistent/zarvel-no-such-program", {}, true}, milliseconds(20), nullptr).ok());
}

// The child blocks on a pipe the test opens only once the wait is over, so
// it is still running then whatever the machine's load; it ends when told.
TEST(ProcessLauncher, a_child_ending_after_the_wait_hands_its_exit_code_to_the_late_listener_once) {
  using std::chrono::milliseconds;
  TempDir dir;
  const std::string gate = (dir.path() / "gate").string();
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  // Shared with the launcher's thread, which may outlive a failed test.
  auto late = std::make_shared<std::promise<int>>();
  auto told = std::make_shared<std::atomic<int>>(0);
  auto listener = [late, told](int code) {
    // A second `set_value` would throw on the launcher's thread, so only the first call sets the
    // promise; the counter still shows any further call.
    if (told->fetch_add(1) == 0) late->set_value(code);
  };

  // This child ends within its wait, so the listener must stay silent; a call for it would put 3
  // in the promise and raise the final count to 2.
  Result<std::optional<int>> ended = linux_launcher->run_and_wait({"sh", {"-c", "exit 3"}, true}, milliseconds(60'000), listener);
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended.value(), 3);

  Result<std::optional<int>> running =
      linux_launcher->run_and_wait({"sh", {"-c", "read line < \"$0\"; exit 4", gate}, true}, milliseconds(20), listener);
  ASSERT_TRUE(running.ok());
  EXPECT_EQ(running.value(), std::nullopt);
  // Opening the FIFO for writing blocks until the child's shell has it open for reading; the line
  // then lets `read` return and the shell exit with 4.
  std::ofstream(gate) << "go\n";
  std::future<int> code = late->get_future();
  ASSERT_EQ(code.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(code.get(), 4);
  EXPECT_EQ(told->load(), 1) << "the child that ended within its wait is no late news";
}

// The script gets the listing's path as `$0`. Its trailing `exit` keeps the shell from replacing
// itself with find, as shells may do for a last command; `/proc/$$` would then show find's own
// descriptors.
TEST(ProcessLauncher, a_child_gets_stdin_stdout_and_stderr_only) {
  TempDir dir;
  // Held as libraries hold theirs: without close-on-exec.
  const int held = ::open(dir.path().c_str(), O_RDONLY);
  // Must lie above the three standard descriptors, or inheriting it could not be told from
  // inheriting one of them.
  ASSERT_GT(held, STDERR_FILENO);
  const std::string listing = (dir.path() / "fds").string();
  // The shell's own descriptors, listed by a child of its own so that
  // neither the listing's descriptor nor a redirection's counts.
  const std::string list_fds = "find /proc/$$/fd -mindepth 1 -fprintf \"$0\" '%f\\n'; exit";
  Result<std::optional<int>> ran =
      linux_launcher->run_and_wait({"sh", {"-c", list_fds, listing}, true}, std::chrono::minutes(1), nullptr);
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
