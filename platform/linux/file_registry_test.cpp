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

TEST_F(FileRegistryTest, a_damaged_file_is_kept_aside_reported_once_and_the_store_starts_empty) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"not JSON", "{not json"},
      {"empty", ""},
      {"no keys", "{\"other\": 1}"},
      {"200,000 nested arrays", std::string(200'000, '[') + std::string(200'000, ']')},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << c.text;
    FileRegistry reg = make();
    auto run = reg.open_key(kRunKeyPath, RegistryAccess::kAll);
    ASSERT_TRUE(run.ok()) << c.name << ": " << run.error();
    EXPECT_TRUE(run.value()->set_value("zarvel notch", {1, sz("\"/usr/bin/z\" --autostart")}).ok()) << c.name;
    EXPECT_TRUE(std::filesystem::exists(desktop())) << c.name;
    EXPECT_EQ(read_file_bytes(file().string() + ".damaged"), c.text) << c.name;
    std::optional<std::string> report = reg.take_damage_report();
    ASSERT_TRUE(report) << c.name;
    EXPECT_NE(report->find(file().string() + ".damaged"), std::string::npos) << *report;
    EXPECT_FALSE(reg.take_damage_report()) << c.name;
  }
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

TEST_F(FileRegistryTest, a_sign_in_entry_that_cannot_be_written_is_refused_and_not_stored) {
  FileRegistry reg = make();
  auto run = reg.open_key(kRunKeyPath, RegistryAccess::kAll);
  ASSERT_TRUE(run.ok());
  for (std::string path : {std::string("/tmp/a\nExec=evil"), std::string("/tmp/bell\x07")}) {
    Status set = run.value()->set_value("zarvel notch", {1, sz(quote_run_argument(path) + " --autostart")});
    ASSERT_FALSE(set.ok()) << path;
    EXPECT_EQ(set.error(), kAutostartCommandNotWritable);
    EXPECT_EQ(run.value()->get_value("zarvel notch").error(), kRegistryNotFound) << path;
    EXPECT_FALSE(std::filesystem::exists(desktop())) << path;
  }
}

// An Exec value read back as the desktop entry rules say: the string escapes
// first, then the quoting (a backslash inside quotes takes the next
// character as it is), then the field codes' %%.
std::vector<std::string> read_exec(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      s += value[i];
      continue;
    }
    char n = value[++i];
    s += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
  }
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, have = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      if (c == '\\' && i + 1 < s.size()) {
        current += s[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = have = true;
    } else if (c == ' ') {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(current);
  for (std::string& a : args) {
    for (size_t at = a.find("%%"); at != std::string::npos; at = a.find("%%", at + 1)) a.erase(at, 1);
  }
  return args;
}

TEST(AutostartDesktopEntryTest, exec_line_round_trips_every_path_the_rules_allow) {
  for (std::string path : {"/usr/bin/zarvel-vurev", "/opt/my apps/z", "/tmp/a\"b/z", "/tmp/a\\\"b", "/tmp/back\\",
                           "/tmp/$HOME`x`;|&", "/tmp/100% sure", "/tmp/'single'", "/tmp/\xC3\xA9 \xE6\x97\xA5"}) {
    const std::string command = quote_run_argument(path) + " --autostart";
    EXPECT_EQ(split_run_command(command), (std::vector<std::string>{path, "--autostart"})) << command;
    auto entry = autostart_desktop_entry(RegistryValue{1, sz(command)}, std::nullopt);
    ASSERT_TRUE(entry.ok() && entry.value()) << path;
    size_t at = entry.value()->find("\nExec=") + 6;
    std::string exec = entry.value()->substr(at, entry.value()->find('\n', at) - at);
    EXPECT_EQ(read_exec(exec), (std::vector<std::string>{path, "--autostart"})) << exec;
  }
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
  };
  for (const auto& c : cases) {
    std::optional<RegistryValue> run = RegistryValue{1, sz(c.command)};
    auto entry = autostart_desktop_entry(run, std::nullopt);
    ASSERT_TRUE(entry.ok() && entry.value()) << c.command;
    EXPECT_NE(entry.value()->find("\nExec=" + *c.exec + "\n"), std::string::npos) << *entry.value();
  }
  // No program, or a control character in the command: no entry can start it.
  for (std::string command : {"\"\"", "\"/tmp/a\nExec=evil\" --autostart"}) {
    auto entry = autostart_desktop_entry(RegistryValue{1, sz(command)}, std::nullopt);
    ASSERT_FALSE(entry.ok()) << command;
    EXPECT_EQ(entry.error(), kAutostartCommandNotWritable);
  }
  EXPECT_EQ(autostart_desktop_entry(RegistryValue{1, sz("  ")}, std::nullopt).value(), std::nullopt);
}

TEST(AutostartDesktopEntryTest, no_entry_for_other_types_or_a_switched_off_entry) {
  RegistryValue run{1, sz("\"/usr/bin/z\" --autostart")};
  EXPECT_TRUE(autostart_desktop_entry(run, RegistryValue{3, {}}).value());
  EXPECT_TRUE(autostart_desktop_entry(run, RegistryValue{3, {0x02}}).value());
  EXPECT_FALSE(autostart_desktop_entry(run, RegistryValue{3, {0x01}}).value());
  EXPECT_FALSE(autostart_desktop_entry(RegistryValue{4, {1, 0, 0, 0}}, std::nullopt).value());
  EXPECT_FALSE(autostart_desktop_entry(std::nullopt, std::nullopt).value());
}

}  // namespace
}  // namespace zarvel
