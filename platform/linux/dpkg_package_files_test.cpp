#include "platform/linux/dpkg_package_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// A database laid out as dpkg keeps it: lists per package (with and without
// an architecture), other files beside them, and the diversions.
TEST(DpkgPackageFiles, paths_are_owned_as_dpkg_lists_or_diverts_them) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "info");
  write(dir.path() / "info" / "zarvel-notch.list", "/.\n/usr\n/usr/bin\n/usr/bin/zarvel-vurev\n/bin/old-tool\n");
  write(dir.path() / "info" / "libx:amd64.list", "/usr/lib/x86_64-linux-gnu/libx.so.1\n/opt/apps [old]/tool\n");
  write(dir.path() / "info" / "zarvel-notch.md5sums", "0123  /opt/checked-only\n/opt/checked-only\n");
  write(dir.path() / "diversions", "/usr/bin/pg\n/usr/bin/pg.distrib\nsome-package\n");
  DpkgPackageFiles packages(dir.path());
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/usr/bin/zarvel-vurev", true},
      {"/usr/lib/x86_64-linux-gnu/libx.so.1", true},
      {"/opt/apps [old]/tool", true},      // literally, not as a pattern
      {"/opt/apps o/tool", false},         // which it would match as one
      {"/usr/bin/zarvel-*", false},
      {"/usr/bin/zarvel", false},          // a prefix is another path
      {"/usr/bin/old-tool", false},        // dpkg keeps no alias across the merged /usr
      {"/bin/old-tool", true},
      {"/opt/checked-only", false},        // only lists count
      {"/usr/bin/pg", true},               // diverted from
      {"/usr/bin/pg.distrib", true},       // diverted to
      {"some-package", false},
      {"", false},
  };
  for (const auto& [path, owned] : cases) {
    auto answer = packages.owns(path);
    ASSERT_TRUE(answer.ok()) << path << ": " << answer.error();
    EXPECT_EQ(answer.value(), owned) << path;
  }
}

TEST(DpkgPackageFiles, no_database_is_an_error) {
  TempDir dir;
  DpkgPackageFiles packages(dir.path() / "missing");
  EXPECT_FALSE(packages.owns("/usr/bin/zarvel-vurev").ok());
}

// This machine's own database: dpkg's files are owned, a copy in a
// temporary folder is not, and a path that reads as a pattern for dpkg's
// own program does not borrow its owner.
TEST(DpkgPackageFiles, reads_the_real_database) {
  TempDir dir;
  const std::string copy = (dir.path() / "zarvel-vurev").string();
  write(copy, "a portable copy");
  DpkgPackageFiles packages;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/usr/bin/dpkg", true}, {"/usr/bin/[", true}, {"/usr/bin/d*g", false}, {copy, false}};
  for (const auto& [path, owned] : cases) {
    auto answer = packages.owns(path);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), owned) << path;
  }
}

}  // namespace
}  // namespace zarvel
