#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fake/test_files.h"
#include "platform/process.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

TEST(ProcessLauncher, arguments_reach_the_child_untouched_by_any_shell) {
  TempDir dir;
  std::string name = (dir.path() / "a b; $(touch pwned) 'q'").string();
  SpawnRequest r{"touch", {name}, true};
  ASSERT_TRUE(system_process_launcher().spawn_detached(r).ok());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(name) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(name));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(ProcessLauncher, a_missing_program_fails_with_the_system_text) {
  Status s = system_process_launcher().spawn_detached({"/nonexistent/zarvel-no-such-program", {}, true});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "No such file or directory");
}

}  // namespace
}  // namespace zarvel
