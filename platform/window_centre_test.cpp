#include "platform/window_centre.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

// A window centred on a 1920 px wide screen at scale 1 goes through a run
// of window scales; at each it is the size the island has there (720 x 440
// logical px, or what fits the screen at scale 3) and is noted where the
// last change put it.
TEST(WindowCentre, a_run_of_scales_comes_back_to_where_it_began) {
  struct Step {
    int scale, width, height;
    int x;  // logical px
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"1 -> 2 -> 1", {{2, 720, 440, 120}, {1, 720, 440, 600}}},
      {"1 -> 3 -> 1", {{3, 589, 360, 25}, {1, 720, 440, 600}}},
      {"1 -> 3 -> 1 -> 3 -> 1", {{3, 589, 360, 25}, {1, 720, 440, 600}, {3, 589, 360, 25}, {1, 720, 440, 600}}},
      {"an odd width at scale 3 and back", {{3, 587, 360, 26}, {1, 721, 440, 599}}},
  };
  for (const Case& c : cases) {
    WindowCentre centre;
    WindowPlace place{600, 0, 720, 440};
    int scale = 1;
    for (const Step& step : c.steps) {
      centre.note(place, scale);
      place = centre.place_around(step.width, step.height, step.scale);
      scale = step.scale;
      EXPECT_EQ(place, (WindowPlace{step.x, 0, step.width, step.height})) << c.what << ", at scale " << step.scale;
    }
  }
}

TEST(WindowCentre, a_window_moved_since_is_centred_on_where_it_is_now) {
  WindowCentre centre;
  centre.note({600, 0, 720, 440}, 1);
  EXPECT_EQ(centre.place_around(589, 360, 3), (WindowPlace{25, 0, 589, 360}));
  // Moved by someone else at scale 3, or the same place read at another
  // scale: its own centre counts.
  centre.note({100, 10, 589, 360}, 3);
  EXPECT_EQ(centre.place_around(720, 440, 1), (WindowPlace{823, 30, 720, 440}));
  centre.note({823, 30, 720, 440}, 2);
  EXPECT_EQ(centre.place_around(720, 440, 1), (WindowPlace{2006, 60, 720, 440}));
}

TEST(WindowCentre, a_place_left_of_the_origin_rounds_down) {
  WindowCentre centre;
  centre.note({-1921, 0, 720, 440}, 1);
  EXPECT_EQ(centre.place_around(360, 220, 2), (WindowPlace{-961, 0, 360, 220}));
}

}  // namespace
}  // namespace zarvel
