/*
 * Checks announced_font_dpi against one table: each row builds a settings property in memory and
 * gives the resolution expected from it. The loop passes the property's bytes to the function and
 * compares optionals, so a row can expect no value as well as a number.
 */
#include "platform/linux/announced_font_dpi.h"

#include <gtest/gtest.h>

#include "platform/linux/xsettings_for_tests.h"

namespace zarvel {
namespace {

TEST(AnnouncedFontDpi, prefers_the_unscaled_resolution_of_a_scaled_desktop_within_gtks_bounds) {
  struct Case {
    const char* what;
    XSettingsProperty property;
    std::optional<int32_t> dpi;
  };
  // The values are 1024ths of a dot per inch: 98304 is 96 * 1024, 122880 is 120 * 1024, and
  // 1048576 is 1024 * 1024, the upper bound. The last row holds a good Xft/DPI ahead of an entry
  // of type 7 and still expects none.
  const Case cases[] = {
      {"scaled twice", XSettingsProperty().integer("Xft/DPI", 196608).integer("Gdk/UnscaledDPI", 98304), 98304},
      {"unscaled listed first", XSettingsProperty().integer("Gdk/UnscaledDPI", 122880).integer("Xft/DPI", 245760),
       122880},
      {"only Xft/DPI", XSettingsProperty().integer("Xft/DPI", 122880), 122880},
      {"GTK's -1", XSettingsProperty().integer("Xft/DPI", -1), -1},
      // GTK keeps its old value for one outside its bounds: the default
      // stands for what is no resolution, GTK's largest for one beyond it.
      {"below GTK's -1", XSettingsProperty().integer("Xft/DPI", -5), -1},
      {"zero", XSettingsProperty().integer("Xft/DPI", 0), -1},
      {"GTK's largest", XSettingsProperty().integer("Xft/DPI", 1048576), 1048576},
      {"beyond GTK's largest", XSettingsProperty().integer("Xft/DPI", 2000000), 1048576},
      {"unscaled beyond it", XSettingsProperty().integer("Gdk/UnscaledDPI", 2000000).integer("Xft/DPI", 98304),
       1048576},
      {"neither", XSettingsProperty().integer("Gdk/WindowScalingFactor", 2), std::nullopt},
      {"unreadable", XSettingsProperty().integer("Xft/DPI", 98304).unknown(7, "Gtk/Other"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(announced_font_dpi(c.property.bytes()), c.dpi) << c.what;
}

}  // namespace
}  // namespace zarvel
