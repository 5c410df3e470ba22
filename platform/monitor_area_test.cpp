/*
 * Checks that a logical area leads back to the device area it was divided from, and to nothing
 * when no area matches or the scale is 0.
 */
#include "platform/monitor_area.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(MonitorArea, the_device_px_behind_gdks_logical_ones) {
  // At scale 3 the second area becomes 2560/3 = 853, 0, 1920/3 = 640 and 1080/3 = 360, the logical
  // area expected below.
  const std::vector<MonitorArea> side_by_side{{0, 0, 2560, 1600}, {2560, 0, 1920, 1080}};
  struct Case {
    const char* what;
    std::vector<MonitorArea> areas;
    MonitorArea logical;
    int scale;
    std::optional<MonitorArea> found;
  } cases[] = {
      {"2560 px at scale 3 (853 logical)", {{0, 0, 2560, 1600}}, {0, 0, 853, 533}, 3, MonitorArea{0, 0, 2560, 1600}},
      {"the second of two at scale 3", side_by_side, {853, 0, 640, 360}, 3, MonitorArea{2560, 0, 1920, 1080}},
      {"scale 1", side_by_side, {2560, 0, 1920, 1080}, 1, MonitorArea{2560, 0, 1920, 1080}},
      {"no area divides to it", side_by_side, {0, 0, 1280, 720}, 2, std::nullopt},
      {"no scale", side_by_side, {0, 0, 2560, 1600}, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(area_in_device_px(c.areas, c.logical, c.scale), c.found) << c.what;
}

}  // namespace
}  // namespace zarvel
