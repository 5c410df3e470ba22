/*
 * Checks the zoom arithmetic with tables of worked cases, from font resolution through the monitor
 * bound to WebKit's level and window pixels. Zooms and levels are compared with EXPECT_DOUBLE_EQ,
 * which allows a few units of rounding, and pixel results exactly.
 */
#include "platform/page_zoom.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(PageZoom, is_the_font_resolution_over_96_and_1_where_there_is_none) {
  struct Case {
    double dpi;
    double zoom;
  } cases[] = {
      {96, 1.0},   {120, 1.25}, {144, 1.5}, {192, 2.0},
      {48, 0.5},   // GDK_DPI_SCALE=0.5 under GDK_SCALE=2
      {-1, 1.0},   // GDK's "not set"
      {0, 1.0},    {std::nan(""), 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(page_zoom_for_font_dpi(c.dpi), c.zoom) << c.dpi;
}

TEST(PageZoom, is_bounded_to_half_size_and_to_what_fits_the_monitor) {
  // The tighter side sets the upper bound. On 1920 x 1080 the height allows 2.45 and the width
  // 2.67, so height wins; on 1080 x 1920 the width allows only 1.5.
  const Extent page{720, 440};
  struct Case {
    const char* what;
    double dpi;
    Extent monitor;
    double zoom;
  } cases[] = {
      {"within bounds", 144, {1920, 1080}, 1.5},
      {"GDK's default", -1, {1920, 1080}, 1.0},
      {"a raw XSETTINGS value read as negative", -98304, {1920, 1080}, 1.0},
      {"1 dpi", 1, {1920, 1080}, 0.5},
      {"half size itself", 48, {1920, 1080}, 0.5},
      {"1000 dpi: as tall as the monitor", 1000, {1920, 1080}, 1080.0 / 440},
      {"a portrait monitor: as wide as it", 1000, {1080, 1920}, 1.5},
      {"a monitor smaller than half size", 96, {300, 200}, 0.5},
      {"no monitor known", 144, {0, 0}, 1.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(bounded_page_zoom(c.dpi, page, c.monitor), c.zoom) << c.what;
}

TEST(PageZoom, the_webkit_level_times_the_resolution_over_96_is_the_zoom) {
  // A resolution of -1 needs level -96, since -96 * -1 / 96 is 1. At 1000 the level is 2 * 96 /
  // 1000 = 0.192. For 0 and NaN the zoom comes back unchanged.
  struct Case {
    double zoom, resolution, level;
  } cases[] = {
      {1.5, 144, 1.0}, {1.0, 144, 2.0 / 3}, {1.0, -1, -96.0}, {2.0, 1000, 0.192}, {1.0, 0, 1.0},
      {1.25, std::nan(""), 1.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(webkit_zoom_level(c.zoom, c.resolution), c.level) << c.resolution;
}

TEST(PageZoom, window_sizes_round_to_the_nearest_px) {
  EXPECT_EQ(window_length(720, 1.0), 720);
  EXPECT_EQ(window_length(720, 1.25), 900);
  EXPECT_EQ(window_length(440, 1.5), 660);
  EXPECT_EQ(window_length(440, 100.0 / 96), 458);  // 458.33
  EXPECT_EQ(window_length(720, 0.5), 360);
}

TEST(PageZoom, the_input_area_covers_what_is_drawn_and_no_more_than_a_px_beyond) {
  // At 125 % the left edge 316.25 goes down to 316 and the right edge is 468 * 1.25 = 585, so the
  // width is 269. The bottom, 33 * 1.25 = 41.25, goes up to 42, which from -5 makes 47. At 50 %
  // the left edge 126.5 becomes 126 and the right is 234, so the width is 108.
  struct Case {
    const char* what;
    PageRect css;
    double zoom;
    LogicalRect want;
  } cases[] = {
      {"no zoom", {252, -4, 216, 38}, 1.0, {252, -4, 216, 38}},
      {"150 %", {252, -4, 216, 38}, 1.5, {378, -6, 324, 57}},
      {"125 %: fractions widen outward", {253, -4, 215, 37}, 1.25, {316, -5, 269, 47}},
      {"rounding error is not an edge", {12, 0, 12, 12}, 1.25, {15, 0, 15, 15}},
      {"50 %", {253, 1, 215, 37}, 0.5, {126, 0, 108, 19}},
  };
  for (const Case& c : cases) EXPECT_EQ(window_rect_of(c.css, c.zoom), c.want) << c.what;
}

}  // namespace
}  // namespace zarvel
