/*
 * Exercises the JSON-backed registry on real files in a temporary folder. Several stores opened on
 * one path stand in for separate processes, which shows that nothing is cached between operations.
 * Further tests write broken files by hand and check what the store makes of them: a damaged file
 * is set aside and reported, while a single malformed value merely reads as missing.
 */
#include "platform/linux/file_registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

class FileRegistryTest : public ::testing::Test {
 protected:
  std::filesystem::path file() { return dir_.path() / "zarvel-notch" / "registry.json"; }
  // Returned as a temporary built in place: the store holds a mutex and can be neither copied nor
  // moved.
  FileRegistry make() { return FileRegistry(file()); }

  TempDir dir_;
};

TEST_F(FileRegistryTest, keys_and_values_keep_the_registry_semantics) {
  FileRegistry reg = make();
  EXPECT_EQ(reg.open_key("Software\\A", RegistryAccess::kRead).error(), kRegistryNotFound);
  // Write access does not create the key either; the next open, with full access, does.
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
  // This key was opened through the first store, yet it sees the second store's deletion, because
  // each read loads the file again.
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
    // Starts each case from an empty folder, so that the ".damaged" file checked below can only
    // come from this case.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store reads it.
    std::ofstream(file(), std::ios::binary) << c.text;
    FileRegistry reg = make();
    // Opening is what finds the damage: it moves the file aside, then creates the key in a fresh
    // one.
    auto key = reg.open_key("Software\\A", RegistryAccess::kAll);
    ASSERT_TRUE(key.ok()) << c.name << ": " << key.error();
    EXPECT_TRUE(key.value()->set_value("v", RegistryValue{4, {1, 0, 0, 0}}).ok()) << c.name;
    EXPECT_EQ(FileRegistry(file()).open_key("Software\\A", RegistryAccess::kRead).value()->get_value("v").value(),
              (RegistryValue{4, {1, 0, 0, 0}}))
        << c.name << ": the fresh store keeps new values";
    EXPECT_EQ(read_file_bytes(file().string() + ".damaged"), c.text) << c.name;
    std::optional<std::string> report = reg.take_damage_report();
    ASSERT_TRUE(report) << c.name;
    EXPECT_NE(report->find(file().string() + ".damaged"), std::string::npos) << *report;
    // Taking the report clears it, and the file written since is sound, so nothing new has been
    // reported.
    EXPECT_FALSE(reg.take_damage_report()) << c.name;
  }
}

TEST_F(FileRegistryTest, a_value_without_its_type_or_data_reads_as_missing) {
  std::filesystem::create_directories(file().parent_path());
  // The path is stored in lower case because lookups fold what they are asked for; "Software\\A"
  // would not be found here. "odd" has both members, but its data is half a byte.
  std::ofstream(file()) << R"({"keys": {"software\\a": {
      "bare": {}, "typeless": {"data": "01"}, "odd": {"type": 4, "data": "0"}}}})";
  FileRegistry reg = make();
  auto key = reg.open_key("Software\\A", RegistryAccess::kRead);
  ASSERT_TRUE(key.ok()) << key.error();
  for (const char* name : {"bare", "typeless", "odd"}) {
    EXPECT_EQ(key.value()->get_value(name).error(), kRegistryNotFound) << name;
  }
}

}  // namespace
}  // namespace zarvel
