/*
 * Checks the state file reader and the renaming of damaged files against real files in a temporary
 * folder. Damage must arrive as a successful read with a reason, apart from a missing file and
 * from a failed read. CPU time and peak memory are measured around the reads that hostile input
 * could make costly.
 */
#include "platform/linux/state_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/resource_use.h"
#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller reads it.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(StateFile, damaged_files_are_told_apart_from_good_and_missing_ones) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "state.json";
  struct Case {
    const char* name;
    std::string text;
    bool damaged;
  } cases[] = {
      {"an object", R"({"keys":{"a":{"b":1}}})", false},
      {"empty", "", true},
      {"not JSON", "{\"keys\":", true},
      {"not an object", "[1,2]", true},
      {"nested deeper than the limit", std::string(33, '[') + std::string(33, ']'), true},
      {"200,000 levels of arrays", std::string(200'000, '[') + std::string(200'000, ']'), true},
  };
  for (const Case& c : cases) {
    write(file, c.text);
    ResourceUse before = resource_use_now();
    Result<StateFile> read = read_state_file(file);
    ResourceUse cost = resource_use_since(before);
    // Damaged content must still give an ok result; an Error here would mean that the file could
    // not be read.
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
    EXPECT_EQ(read.value().damage.has_value(), c.damaged) << c.name;
    // Nothing half parsed may leak out: a damaged file leaves the value at its default.
    if (c.damaged) EXPECT_EQ(read.value().value, Json::object()) << c.name;
    EXPECT_LT(cost.cpu_seconds, 1.0) << c.name;
  }
  // A missing file looks like a fresh start: an empty object and no damage.
  EXPECT_EQ(read_state_file(dir.path() / "missing.json").value().value, Json::object());
  EXPECT_FALSE(read_state_file(dir.path() / "missing.json").value().damage);
  // A folder where the file should be cannot be read: an error, not damage.
  EXPECT_FALSE(read_state_file(dir.path()).ok());
}

TEST(StateFile, huge_file_is_refused_by_its_size_without_reading_it) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "state.json";
  write(file, "{}");
  // Grows the file to 200 MiB, far over the default limit of 4 MiB. Reading it into a string would
  // break the 16 MiB memory bound below.
  std::filesystem::resize_file(file, 200ull << 20);  // sparse: costs no disk
  ResourceUse before = resource_use_now();
  Result<StateFile> read = read_state_file(file);
  ResourceUse cost = resource_use_since(before);
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read.value().damage);
  EXPECT_LT(cost.peak_rss_mib, 16);
  EXPECT_LT(cost.cpu_seconds, 0.5);
}

TEST(StateFile, damaged_files_are_kept_aside_under_free_names) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "state.json";
  // The first round's renamed file stays in the folder, so the second finds ".damaged" taken and
  // must move on to ".damaged-2".
  for (const char* expected : {"state.json.damaged", "state.json.damaged-2"}) {
    write(file, "[");
    Result<std::filesystem::path> aside = move_damaged_file_aside(file);
    ASSERT_TRUE(aside.ok()) << aside.error();
    EXPECT_EQ(aside.value().filename(), expected);
    EXPECT_EQ(read_file_bytes(aside.value()), "[");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

}  // namespace
}  // namespace zarvel
