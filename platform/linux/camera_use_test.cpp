#include "platform/linux/camera_use.h"

#include <gtest/gtest.h>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

// A fixture /proc: each process a folder with an exe link and fd links.
void process(const std::filesystem::path& proc, const std::string& pid, const std::string& exe,
             std::initializer_list<const char*> fds) {
  std::filesystem::create_directories(proc / pid / "fd");
  std::filesystem::create_symlink(exe, proc / pid / "exe");
  int n = 0;
  for (const char* target : fds) std::filesystem::create_symlink(target, proc / pid / "fd" / std::to_string(n++));
}

TEST(CameraUse, lists_programs_holding_a_video_device) {
  TempDir dir;
  process(dir.path(), "100", "/usr/bin/cheese", {"/dev/null", "/dev/video0"});
  process(dir.path(), "101", "/usr/bin/cheese", {"/dev/video2"});
  process(dir.path(), "200", "/usr/bin/vim", {"/dev/pts/1", "/home/u/video.txt"});
  std::filesystem::create_directories(dir.path() / "self");
  std::filesystem::create_directories(dir.path() / "300");  // no fd folder: not ours to read
  auto found = programs_with_video_devices(dir.path());
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), (std::vector<std::string>{"/usr/bin/cheese", "/usr/bin/cheese"}));
  EXPECT_FALSE(programs_with_video_devices(dir.path() / "missing").ok());
}

}  // namespace
}  // namespace zarvel
