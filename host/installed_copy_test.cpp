#include "host/installed_copy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/fake_os.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/test_files.h"
#include "platform/linux/linux_platform.h"

namespace zarvel {
namespace {

TEST(InstalledCopy, only_a_yes_from_the_package_manager_counts_as_installed) {
  struct Case {
    const char* name;
    std::optional<int> exit_code;
    std::optional<std::string> start_failure;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"owned", 0, std::nullopt, true},
      {"not owned", 1, std::nullopt, false},
      {"dpkg failed", 2, std::nullopt, false},
      {"no answer in time", std::nullopt, std::nullopt, false},
      {"no dpkg on this system", 0, "No such file or directory", false},
  };
  for (const auto& c : cases) {
    FakeOs os;
    os.exe = "/usr/lib/zarvel notch/zarvel-vurev";
    FakeProcessLauncher processes;
    processes.exit_code = c.exit_code;
    processes.fail_with = c.start_failure;
    EXPECT_EQ(app_is_installed(os, processes), c.installed) << c.name;
    ASSERT_EQ(processes.spawned.size(), 1u) << c.name;
    EXPECT_EQ(processes.spawned[0].program, "dpkg");
    EXPECT_EQ(processes.spawned[0].args, (std::vector<std::string>{"-S", "/usr/lib/zarvel notch/zarvel-vurev"}));
  }
}

TEST(InstalledCopy, a_program_without_a_known_path_is_portable_and_asks_nobody) {
  FakeOs os;
  os.exe.reset();
  FakeProcessLauncher processes;
  EXPECT_FALSE(app_is_installed(os, processes));
  EXPECT_TRUE(processes.spawned.empty());
}

TEST(InstalledCopy, pattern_characters_of_the_path_are_taken_literally) {
  EXPECT_EQ(dpkg_literal_path("/opt/apps [old]/z*v?\\x"), "/opt/apps \\[old]/z\\*v\\?\\\\x");
  EXPECT_EQ(dpkg_literal_path("/usr/bin/zarvel-vurev"), "/usr/bin/zarvel-vurev");
}

// Against the machine's own dpkg: files of Debian's packages are owned,
// a copy in a temporary folder is not, and a path that reads as a pattern
// for dpkg's own program does not borrow its owner.
TEST(InstalledCopy, asks_the_real_package_manager) {
  TempDir dir;
  const std::string copy = (dir.path() / "zarvel-vurev").string();
  std::ofstream(copy) << "a portable copy";
  auto launcher = make_posix_spawn_launcher();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/usr/bin/dpkg", true}, {"/usr/bin/[", true}, {"/usr/bin/d*g", false}, {copy, false}};
  for (const auto& [path, installed] : cases) {
    FakeOs os;
    os.exe = path;
    EXPECT_EQ(app_is_installed(os, *launcher), installed) << path;
  }
}

}  // namespace
}  // namespace zarvel
