/*
 * Exercises the log file and the panic path down to who is left running afterwards. The fixture
 * redirects the log through a LogCapture, and the tests read the written text back from it. Plain
 * appends come first, then panics caught on a guarded thread, and last one that nothing catches,
 * which has to run in a child process.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/log_capture.h"
#include "core/log_panic.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  LogCapture log_;
  // Initialised from log_, so it has to stay declared after it.
  const fs::path dir_ = log_.dir();
};

TEST_F(LogFile, lines_are_appended_with_a_bare_line_feed) {
  EXPECT_FALSE(fs::exists(dir_ / "zarvel-vurev.log"));
  append_log_line("tray: no tray host");
  append_log_line("");
  append_log_line("startup failed: x\nsecond line");
  EXPECT_EQ(log_.text(), "tray: no tray host\n\nstartup failed: x\nsecond line\n");
}

TEST_F(LogFile, a_missing_folder_swallows_the_line) {
  // The first missing level is "does"; its absence afterwards shows that logging makes no folders
  // on the way.
  set_log_folder(&log_.files(), (dir_ / "does" / "not" / "exist").string());
  append_log_line("lost");
  EXPECT_FALSE(fs::exists(dir_ / "does"));
}

TEST_F(LogFile, panic_entries_put_the_message_under_the_location) {
  PanicInfo info{"host/startup.cpp", 42, 7, "failed to spawn thread"};
  EXPECT_EQ(panic_log_text(info), "panic: host/startup.cpp:42:7\nfailed to spawn thread");
  log_panic(info);
  EXPECT_EQ(log_.text(), "panic: host/startup.cpp:42:7\nfailed to spawn thread\n");
}

TEST_F(LogFile, a_fatal_error_on_a_guarded_thread_is_logged_and_ends_only_that_thread) {
  bool after = false;
  std::thread worker([&] {
    run_guarded([&] {
      panic("broken assumption");
      // Reached only if panic() returned, so the flag staying false shows that it leaves the
      // lambda.
      after = true;
    });
  });
  worker.join();
  EXPECT_FALSE(after);
  std::string text = log_.text();
  EXPECT_EQ(text.rfind("panic: ", 0), 0u) << text;
  EXPECT_NE(text.find("log_test.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("\nbroken assumption\n"), std::string::npos) << text;

  // Any other exception is logged the same way, at the thread's start.
  std::thread other([] { run_guarded([] { throw std::runtime_error("bad index"); }); });
  other.join();
  // Searched, not compared whole, because the first worker's entry is still in the same log.
  EXPECT_NE(log_.text().find("\nbad index\n"), std::string::npos);
}

TEST_F(LogFile, an_unguarded_fatal_error_is_logged_and_ends_the_process_nonzero) {
  // The statement runs in a child process, so the hook and the abort stay out of this one; the log
  // file is how the child's text gets back here.
  EXPECT_EXIT(
      {
        install_panic_hook();
        // Nothing catches it: as on the main thread, the process ends.
        []() noexcept { panic("unable to create thread with 8MiB stack"); }();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_NE(log_.text().find("\nunable to create thread with 8MiB stack\n"), std::string::npos) << log_.text();
}

}  // namespace
}  // namespace zarvel
