#include "platform/linux/backlight_setter.h"

#include <gtest/gtest.h>

#include <fstream>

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
  TempDir dir;
  const std::filesystem::path root = dir.path();
};

TEST_F(BacklightSetterTest, scales_the_percentage_to_each_device_maximum) {
  device("intel_backlight", "19393");
  device("acpi_video0", "100");
  device("broken", "not a number");
  BacklightSetter setter(root);
  setter.write_now(37);
  EXPECT_EQ(brightness_of("intel_backlight"), "7175");  // 37 % of 19393, rounded
  EXPECT_EQ(brightness_of("acpi_video0"), "37");
  EXPECT_EQ(brightness_of("broken"), "0");
  setter.write_now(250);  // never above the maximum
  EXPECT_EQ(brightness_of("acpi_video0"), "100");
}

TEST_F(BacklightSetterTest, missing_backlight_folder_changes_nothing) {
  BacklightSetter setter(root / "absent");
  setter.write_now(50);
  EXPECT_FALSE(std::filesystem::exists(root / "absent"));
}

}  // namespace
}  // namespace zarvel
