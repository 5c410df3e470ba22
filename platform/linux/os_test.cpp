/*
 * Runs the Linux Os on the real file system: the test's own binary for the executable path, a
 * temporary folder for existence and removal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/fake/test_files.h"
#include "platform/linux/linux_platform.h"
#include "platform/os.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

TEST(Os, knows_its_executable_and_removes_files_and_trees) {
  std::unique_ptr<Os> linux_os = make_linux_os();
  Result<std::string> exe = linux_os->executable_path();
  ASSERT_TRUE(exe.ok());
  // Compares the files behind both paths, not their spelling, so the link matches its resolved
  // target.
  EXPECT_TRUE(fs::equivalent(exe.value(), "/proc/self/exe"));

  TempDir dir;
  fs::create_directories(dir.path() / "tree" / "sub");
  std::fclose(std::fopen((dir.path() / "tree" / "sub" / "f").c_str(), "w"));
  std::fclose(std::fopen((dir.path() / "file").c_str(), "w"));
  EXPECT_TRUE(linux_os->exists((dir.path() / "file").string()));
  EXPECT_TRUE(linux_os->remove_file((dir.path() / "file").string()).ok());
  // Removing a missing file is an error, so the second call must fail.
  EXPECT_FALSE(linux_os->remove_file((dir.path() / "file").string()).ok());
  EXPECT_TRUE(linux_os->remove_tree((dir.path() / "tree").string()).ok());
  EXPECT_FALSE(linux_os->exists((dir.path() / "tree").string()));
}

}  // namespace
}  // namespace zarvel
