/*
 * Runs BacklightSetter over device folders made in a temporary folder, with a lambda in place of
 * the session's route, so no system bus or real backlight is involved. The lambda notes each
 * device and value in `asked` and accepts or refuses as the test chose, which decides whether the
 * device's file is written. Each file starts at 0, so a 0 found afterwards shows that it wasn't
 * written.
 */
#include "platform/linux/backlight_setter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

class BacklightSetterTest : public ::testing::Test {
 protected:
  void device(const std::string& name, const std::string& max) {
    std::filesystem::create_directories(root / name);
    std::ofstream(root / name / "max_brightness") << max << "\n";
    std::ofstream(root / name / "brightness") << "0\n";
  }
  std::string brightness_of(const std::string& name) {
    std::ifstream in(root / name / "brightness");
    std::string v;
    in >> v;
    return v;
  }
  // A session route that records its calls and answers as told.
  BacklightRoute session(bool works) {
    // Captures the fixture by pointer, so the setter that holds this route must not outlive the
    // test.
    return [this, works](const std::string& name, uint32_t value) -> Status {
      asked.push_back(name + "=" + std::to_string(value));
      if (works) return Status::Ok();
      return Error{"Interactive authentication required."};
    };
  }

  TempDir dir;
  // Must stay below `dir`: members are initialised in the order they are declared, and this one is
  // taken from it.
  const std::filesystem::path root = dir.path();
  std::vector<std::string> asked;
};

TEST_F(BacklightSetterTest, the_session_sets_each_device_at_its_share_of_the_maximum) {
  device("intel_backlight", "19393");
  device("broken", "not a number");
  BacklightSetter setter(root, session(true));
  ASSERT_TRUE(setter.set_percent(37).ok());
  // The list has one item because the device named "broken" has no numeric maximum and is passed
  // over before the route is asked.
  EXPECT_EQ(asked, std::vector<std::string>{"intel_backlight=7175"});  // 37 % of 19393, rounded
  EXPECT_EQ(brightness_of("intel_backlight"), "0") << "the file is not written when the session took it";
}

TEST_F(BacklightSetterTest, without_the_session_the_device_file_is_written) {
  device("acpi_video0", "100");
  BacklightSetter setter(root, session(false));
  // 250 is cut to 100 first, so the value is (100 * 100 + 50) / 100 = 100.
  ASSERT_TRUE(setter.set_percent(250).ok());  // never above the maximum
  EXPECT_EQ(brightness_of("acpi_video0"), "100");
}

TEST_F(BacklightSetterTest, fails_when_nothing_takes_the_value) {
  // This route would accept, so the failure can only come from the missing folder.
  BacklightSetter none(root / "absent", session(true));
  EXPECT_EQ(none.set_percent(50).error(), "couldn't set the brightness: no backlight device");

  // A device file that cannot be written, whoever runs the test.
  device("acpi_video0", "100");
  std::filesystem::remove(root / "acpi_video0" / "brightness");
  // A directory of that name can't be opened for writing even by root, whom file permissions
  // wouldn't stop.
  std::filesystem::create_directory(root / "acpi_video0" / "brightness");
  BacklightSetter setter(root, session(false));
  Status s = setter.set_percent(50);
  ASSERT_FALSE(s.ok());
  // Only the beginning is compared, as the rest holds the system's error text and the temporary
  // path.
  EXPECT_EQ(s.error().rfind("couldn't set the brightness: Interactive authentication required.; ", 0), 0u)
      << s.error();
}

}  // namespace
}  // namespace zarvel
