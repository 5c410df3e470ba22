#include "platform/linux/announced_window_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

// The 720x440 page is 360x220 at its smallest zoom.
TEST(AnnouncedWindowScale, the_largest_scale_is_the_one_a_monitor_holds_at_the_smallest_zoom) {
  struct Case {
    std::vector<Extent> monitors;
    int largest;
  };
  const Case cases[] = {
      {{{1920, 1080}}, 4},               // 5 would be 1100 px tall
      {{{1440, 880}}, 4},                // just held
      {{{1439, 880}}, 3},                //
      {{{1280, 800}, {3840, 2160}}, 9},  // the larger monitor
      {{{300, 200}}, 1},                 // none holds it: the window keeps scale 1
      {{}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(largest_window_scale(Extent{720, 440}, c.monitors), c.largest) << c.monitors.size();
  }
}

std::vector<uint8_t> announcing_scale(int32_t scale) {
  std::vector<uint8_t> p = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 23, 0};
  const std::string name = "Gdk/WindowScalingFactor";
  p.insert(p.end(), name.begin(), name.end());
  p.push_back(0);  // padding
  for (int i = 0; i < 4; ++i) p.push_back(0);  // serial
  for (int i = 0; i < 4; ++i) p.push_back(uint8_t(uint32_t(scale) >> (8 * i)));
  return p;
}

TEST(AnnouncedWindowScale, a_scale_below_one_or_beyond_the_largest_is_refused) {
  EXPECT_EQ(announced_window_scale(announcing_scale(1), 4).value(), 1);
  EXPECT_EQ(announced_window_scale(announcing_scale(4), 4).value(), 4);
  EXPECT_EQ(announced_window_scale(announcing_scale(0), 4).error(), "window scale 0 is below 1");
  EXPECT_EQ(announced_window_scale(announcing_scale(5), 4).error(),
            "window scale 5 is one at which no monitor holds the window (at most 4)");
  EXPECT_EQ(announced_window_scale(announcing_scale(-1), 4).error(), "window scale -1 is below 1");
}

}  // namespace
}  // namespace zarvel
