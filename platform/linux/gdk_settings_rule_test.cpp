/*
 * Pins down the settings rule with two tables: one of monitor sets and the largest scale each
 * allows, one of settings properties with the verdict expected under given bounds. The properties
 * are built as bytes by a test helper, so the real parser runs on them, and error texts are
 * compared in full.
 */
#include "platform/linux/gdk_settings_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/xsettings_for_tests.h"

namespace zarvel {
namespace {

// The 720x440 page is 360x220 at its smallest zoom.
TEST(GdkSettingsRule, the_largest_scale_is_the_one_a_monitor_holds_at_the_smallest_zoom) {
  struct Case {
    std::vector<Extent> monitors;
    int largest;
  };
  // Each row is the smaller of width/360 and height/220, rounded down. 1439/360 is 3.997, hence 3;
  // 3840x2160 gives 10.67 and 9.8, hence 9; 300x200 gives 0, which the minimum lifts to 1.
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

SettingsProperty written(const XSettingsProperty& property) { return std::optional(property.bytes()); }

// Another integer setting comes first, so the parser has to step over it to reach the scale.
SettingsProperty scale(int32_t value) {
  return written(XSettingsProperty().integer("Xft/DPI", 98304).integer("Gdk/WindowScalingFactor", value));
}

TEST(GdkSettingsRule, takes_only_settings_gdk_can_read_at_a_scale_the_window_can_take) {
  // The same upper bound in both, so that rows with equal scales differ only in whether the user
  // fixed it: 5 is an error under the first and no scale at all under the second.
  const SettingsBounds up_to_4{4, false};
  const SettingsBounds fixed{4, true};
  struct Case {
    const char* what;
    SettingsProperty property;
    SettingsBounds bounds;
    Result<std::optional<int>> verdict;
  };
  const Case cases[] = {
      {"scale 1", scale(1), up_to_4, std::optional(1)},
      {"the largest", scale(4), up_to_4, std::optional(4)},
      {"no scale", written(XSettingsProperty().integer("Xft/DPI", 98304)), up_to_4, std::optional<int>()},
      {"nothing to read", std::optional<std::vector<uint8_t>>(), up_to_4, std::optional<int>()},
      {"scale 0", scale(0), up_to_4, Error{"window scale 0 is below 1"}},
      {"scale -1", scale(-1), up_to_4, Error{"window scale -1 is below 1"}},
      {"beyond the largest", scale(5), up_to_4,
       Error{"window scale 5 is one at which no monitor holds the window (at most 4)"}},
      {"a property that is no settings", Error{"the property is over 65536 bytes"}, up_to_4,
       Error{"the property is over 65536 bytes"}},
      {"a setting of unknown type", written(XSettingsProperty().unknown(7, "Gtk/Other")), up_to_4,
       Error{"a setting of unknown type 7"}},
      {"a colour under a name GDK does not keep", written(XSettingsProperty().colour("Gtk/Other").integer(
                                                      "Gdk/WindowScalingFactor", 2)),
       up_to_4, Error{"the setting Gtk/Other given as a colour"}},
      // GDK applies no announced scale under GDK_SCALE, but parses the rest.
      {"scale 0, the scale fixed", scale(0), fixed, std::optional<int>()},
      {"scale 5, the scale fixed", scale(5), fixed, std::optional<int>()},
      {"a setting of unknown type, the scale fixed", written(XSettingsProperty().unknown(9, "Xft/DPI")), fixed,
       Error{"a setting of unknown type 9"}},
  };
  for (const Case& c : cases) {
    const Result<std::optional<int>> verdict = settings_gdk_may_read(c.property, c.bounds);
    // Stops here on a mismatch, as the branches below read the value or the error from both
    // results and need them to be of the same kind.
    ASSERT_EQ(verdict.ok(), c.verdict.ok()) << c.what;
    if (verdict.ok()) {
      EXPECT_EQ(verdict.value(), c.verdict.value()) << c.what;
    } else {
      EXPECT_EQ(verdict.error(), c.verdict.error()) << c.what;
    }
  }
}

}  // namespace
}  // namespace zarvel
