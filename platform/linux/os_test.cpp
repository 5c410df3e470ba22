#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/os.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("zarvel-linux-test-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(Os, knows_its_executable_and_removes_files_and_trees) {
  Result<std::string> exe = system_os().executable_path();
  ASSERT_TRUE(exe.ok());
  EXPECT_TRUE(fs::equivalent(exe.value(), "/proc/self/exe"));

  TempDir dir;
  fs::create_directories(dir.path / "tree" / "sub");
  std::fclose(std::fopen((dir.path / "tree" / "sub" / "f").c_str(), "w"));
  std::fclose(std::fopen((dir.path / "file").c_str(), "w"));
  EXPECT_TRUE(system_os().exists((dir.path / "file").string()));
  EXPECT_TRUE(system_os().remove_file((dir.path / "file").string()).ok());
  EXPECT_FALSE(system_os().remove_file((dir.path / "file").string()).ok());
  EXPECT_TRUE(system_os().remove_tree((dir.path / "tree").string()).ok());
  EXPECT_FALSE(system_os().exists((dir.path / "tree").string()));
}

}  // namespace
}  // namespace zarvel
