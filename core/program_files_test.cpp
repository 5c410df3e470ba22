/*
 * Pins down sibling names for both separator styles and the error text for an executable that
 * cannot be found. The Os is a fake, so no real path matters.
 */
#include "core/program_files.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_os.h"

namespace zarvel {
namespace {

TEST(ExeSiblingPath, appends_the_suffix_to_the_whole_file_name) {
  // The suffix follows the existing extension instead of replacing it, and a dot in a folder name
  // changes nothing. The byte FF is not valid UTF-8 and comes out as the replacement character, EF
  // BF BD.
  struct Case {
    const char* exe;
    const char* suffix;
    const char* expected;
  } cases[] = {
      {"C:\\Apps\\zarvel-vurev.exe", ".new", "C:\\Apps\\zarvel-vurev.exe.new"},
      {"/opt/zarvel/zarvel-vurev", ".old", "/opt/zarvel/zarvel-vurev.old"},
      {"/opt/zarvel.d/app.bin", ".new", "/opt/zarvel.d/app.bin.new"},
      {"zarvel-vurev", ".new", "zarvel-vurev.new"},
      {"/opt/zarvel/", ".old", "/opt/zarvel/zarvel-vurev.old"},
      {"C:\\Apps\\", ".new", "C:\\Apps\\zarvel-vurev.new"},
      {"", ".new", "zarvel-vurev.new"},
      {"/opt/bad\xFFname", ".new", "/opt/bad\xEF\xBF\xBDname.new"},
  };
  for (const Case& c : cases) EXPECT_EQ(exe_sibling_path(c.exe, c.suffix), c.expected) << c.exe;
}

TEST(CurrentExePath, names_the_failure) {
  FakeOs os;
  EXPECT_EQ(current_exe_path(os).value(), "/opt/zarvel/zarvel-vurev");
  // Without a path the fake reports exe_error, which must follow the fixed prefix unchanged.
  os.exe.reset();
  os.exe_error = "No such file or directory";
  EXPECT_EQ(current_exe_path(os).error(), "couldn't find the app file: No such file or directory");
}

}  // namespace
}  // namespace zarvel
