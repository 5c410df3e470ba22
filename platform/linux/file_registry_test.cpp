#include "platform/linux/file_registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/test_files.h"
#include "platform/linux/autostart_desktop_entry.h"
#include "platform/utf16.h"

namespace zarvel {
namespace {

std::vector<uint8_t> sz(const std::string& text) {
  std::vector<uint8_t> d = utf8_to_utf16le(text);
  d.insert(d.end(), {0, 0});
  return d;
}

class FileRegistryTest : public ::testing::Test {
 protected:
  std::filesystem::path file() { return dir_.path() / "zarvel-notch" / "registry.json"; }
  std::filesystem::path desktop() { return dir_.path() / "autostart" / kAutostartDesktopFileName; }
  FileRegistry make() { return FileRegistry(file(), dir_.path() / "autostart"); }

  TempDir dir_;
};

TEST_F(FileRegistryTest, keys_and_values_keep_the_registry_semantics) {
  FileRegistry reg = make();
  EXPECT_EQ(reg.open_key("Software\\A", RegistryAccess::kRead).error(), kRegistryNotFound);
  EXPECT_EQ(reg.open_key("Software\\A", RegistryAccess::kWrite).error(), kRegistryNotFound);

  auto all = reg.open_key("Software\\A", RegistryAccess::kAll);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value()->get_value("v").error(), kRegistryNotFound);
  EXPECT_EQ(all.value()->delete_value("v").error(), kRegistryNotFound);
  RegistryValue dword{4, {1, 2, 3, 4}};
  ASSERT_TRUE(all.value()->set_value("v", dword).ok());

  // Another store on the same file (another process) sees the value; paths
  // and names ignore ASCII case.
  FileRegistry other = make();
  auto read = other.open_key("SOFTWARE\\a", RegistryAccess::kRead);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value()->get_value("V").value(), dword);
  EXPECT_EQ(read.value()->set_value("v", dword).error(), kRegistryAccessDenied);
  EXPECT_EQ(read.value()->delete_value("v").error(), kRegistryAccessDenied);

  auto write = other.open_key("Software\\A", RegistryAccess::kWrite);
  ASSERT_TRUE(write.ok());
  EXPECT_EQ(write.value()->get_value("v").error(), kRegistryAccessDenied);
  ASSERT_TRUE(write.value()->delete_value("v").ok());
  EXPECT_EQ(all.value()->get_value("v").error(), kRegistryNotFound);
}

TEST_F(FileRegistryTest, a_damaged_file_fails_every_operation_and_is_never_overwritten) {
  std::filesystem::create_directories(file().parent_path());
  std::ofstream(file()) << "{not json";
  FileRegistry reg = make();
  EXPECT_FALSE(reg.open_key("Software\\A", RegistryAccess::kAll).ok());
  EXPECT_FALSE(reg.open_key("Software\\A", RegistryAccess::kRead).ok());
  EXPECT_EQ(read_file_bytes(file()), "{not json");
}

TEST_F(FileRegistryTest, a_value_without_its_type_or_data_reads_as_missing) {
  std::filesystem::create_directories(file().parent_path());
  std::ofstream(file()) << R"({"keys": {"software\\a": {
      "bare": {}, "typeless": {"data": "01"}, "odd": {"type": 4, "data": "0"}}}})";
  FileRegistry reg = make();
  auto key = reg.open_key("Software\\A", RegistryAccess::kRead);
  ASSERT_TRUE(key.ok()) << key.error();
  for (const char* name : {"bare", "typeless", "odd"}) {
    EXPECT_EQ(key.value()->get_value(name).error(), kRegistryNotFound) << name;
  }
}

TEST_F(FileRegistryTest, sign_in_entry_is_mirrored_into_the_autostart_folder) {
  FileRegistry reg = make();
  auto run = reg.open_key(kRunKeyPath, RegistryAccess::kAll);
  ASSERT_TRUE(run.ok());
  ASSERT_TRUE(run.value()->set_value("zarvel notch", {1, sz("\"/opt/my apps/zarvel-vurev\" --autostart")}).ok());
  EXPECT_EQ(read_file_bytes(desktop()),
            "[Desktop Entry]\nType=Application\nName=zarvel notch\n"
            "Exec=\"/opt/my apps/zarvel-vurev\" --autostart\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");

  auto approved = reg.open_key(kStartupApprovedRunKeyPath, RegistryAccess::kAll);
  ASSERT_TRUE(approved.ok());
  ASSERT_TRUE(approved.value()->set_value("zarvel notch", {3, {0x03, 0, 0}}).ok());
  EXPECT_FALSE(std::filesystem::exists(desktop()));  // switched off
  ASSERT_TRUE(approved.value()->set_value("zarvel notch", {3, {0x02, 0, 0}}).ok());
  EXPECT_TRUE(std::filesystem::exists(desktop()));

  // Other values in the Run key leave the entry alone.
  ASSERT_TRUE(run.value()->set_value("someone else", {1, sz("/usr/bin/other")}).ok());
  EXPECT_TRUE(std::filesystem::exists(desktop()));

  ASSERT_TRUE(run.value()->delete_value("zarvel notch").ok());
  EXPECT_FALSE(std::filesystem::exists(desktop()));
}

TEST(AutostartDesktopEntryTest, exec_line_quotes_every_argument_that_needs_it) {
  struct Case {
    std::string command;
    std::optional<std::string> exec;
  };
  const Case cases[] = {
      {"\"/usr/bin/zarvel-vurev\" --autostart", "/usr/bin/zarvel-vurev --autostart"},
      {"\"/home/a b/zarvel\" --autostart", "\"/home/a b/zarvel\" --autostart"},
      {"\"/tmp/$x`y`\\z\" --autostart", "\"/tmp/\\\\$x\\\\`y\\\\`\\\\\\\\z\" --autostart"},
      {"\"/tmp/100%\" --autostart", "/tmp/100%% --autostart"},
      {"\"/tmp/a\nExec=evil\" --autostart", std::nullopt},
      {"\"\"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<RegistryValue> run = RegistryValue{1, sz(c.command)};
    std::optional<std::string> entry = autostart_desktop_entry(run, std::nullopt);
    if (!c.exec) {
      EXPECT_EQ(entry, std::nullopt) << c.command;
      continue;
    }
    ASSERT_TRUE(entry) << c.command;
    EXPECT_NE(entry->find("\nExec=" + *c.exec + "\n"), std::string::npos) << *entry;
  }
}

TEST(AutostartDesktopEntryTest, no_entry_for_other_types_or_a_switched_off_entry) {
  RegistryValue run{1, sz("\"/usr/bin/z\" --autostart")};
  EXPECT_TRUE(autostart_desktop_entry(run, RegistryValue{3, {}}));
  EXPECT_TRUE(autostart_desktop_entry(run, RegistryValue{3, {0x02}}));
  EXPECT_FALSE(autostart_desktop_entry(run, RegistryValue{3, {0x01}}));
  EXPECT_FALSE(autostart_desktop_entry(RegistryValue{4, {1, 0, 0, 0}}, std::nullopt));
  EXPECT_FALSE(autostart_desktop_entry(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace zarvel
