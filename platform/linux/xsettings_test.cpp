/*
 * Builds settings properties with XSettingsProperty, passes their bytes to xsettings_integer and
 * compares what comes back for one name, the window scale. An outcome is a value, nothing (the
 * property is read but gives no scale) or an error with an exact text. The first two tests expect
 * a successful read in each case, with or without a value; the last expects errors. No display or
 * settings daemon is involved, since the properties are byte vectors made in memory.
 */
#include "platform/linux/xsettings.h"

#include "platform/linux/xsettings_for_tests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zarvel {
namespace {

const std::string kScale = "Gdk/WindowScalingFactor";

// What GDK takes for the window scale from each property: a value, or
// none where it keeps the scale it had.
TEST(XSettings, reads_the_scale_as_gdk_takes_it) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    XSettingsProperty property;
    std::optional<int32_t> scale;
  };
  // The `s` suffix keeps the characters after a `\0`, which a plain literal would lose on its way
  // into a string. So the name with "\0tail" still counts as the scale and gives 2, while the one
  // split after "Gdk/Window" gives nothing.
  const Case cases[] = {
      {"between strings", XSettingsProperty().string("Net/ThemeName", "Adwaita").integer(kScale, 2).string("C", "c"),
       2},
      {"most significant byte first", XSettingsProperty(true).integer("Xft/DPI", 98304).integer(kScale, 3), 3},
      {"a negative value", XSettingsProperty().integer(kScale, -1), -1},
      {"no settings at all", XSettingsProperty(true), std::nullopt},
      {"no scale among the settings", XSettingsProperty().integer("Xft/DPI", 196608), std::nullopt},
      {"the scale as a string", XSettingsProperty().string(kScale, "2"), std::nullopt},
      {"a name cut at a NUL", XSettingsProperty().integer(kScale + "\0tail"s, 2), 2},
      {"a NUL inside the name", XSettingsProperty().integer("Gdk/Window\0ScalingFactor"s, 2), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = xsettings_integer(c.property.bytes(), kScale);
    // Stops the test at a failed read, so `value()` below is only asked of a successful one.
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
    EXPECT_EQ(read.value(), c.scale) << c.what;
  }
}

// GDK drops the whole property when a name it stores comes twice, and
// takes the scale past any other name however often that comes.
TEST(XSettings, a_name_given_twice_drops_the_property_only_when_gdk_stores_it) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    // A function rather than a finished property, so that the same settings can be written in both
    // byte orders.
    std::function<void(XSettingsProperty&)> write;
    std::optional<int32_t> scale;
  };
  // Repeating the scale with the same value 2 still gives nothing. The cases that end in scale 0
  // expect the value 0, which is distinct from nothing.
  const Case cases[] = {
      {"the scale twice", [](XSettingsProperty& p) { p.integer(kScale, 2).integer(kScale, 2); }, std::nullopt},
      {"a stored name twice", [](XSettingsProperty& p) { p.integer(kScale, 2).integer("Xft/DPI", 1).integer("Xft/DPI", 1); },
       std::nullopt},
      {"a stored name twice, of two types",
       [](XSettingsProperty& p) { p.string("Net/ThemeName", "A").integer("Net/ThemeName", 1).integer(kScale, 2); },
       std::nullopt},
      {"the same up to a NUL", [](XSettingsProperty& p) { p.integer(kScale, 2).integer(kScale + "\0b"s, 3); }, std::nullopt},
      {"a name GDK does not store twice, then scale 0",
       [](XSettingsProperty& p) { p.integer("Foo/Bar", 1).integer("Foo/Bar", 1).integer(kScale, 0); }, 0},
      {"empty names twice", [](XSettingsProperty& p) { p.integer("", 1).string("", "x").integer(kScale, 0); }, 0},
      {"names GDK does not store, the same up to a NUL",
       [](XSettingsProperty& p) { p.integer("Foo/Bar\0a"s, 1).integer("Foo/Bar\0b"s, 1).integer(kScale, 3); }, 3},
  };
  for (bool big_endian : {false, true}) {
    for (const Case& c : cases) {
      XSettingsProperty property(big_endian);
      c.write(property);
      const auto read = xsettings_integer(property.bytes(), kScale);
      ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
      EXPECT_EQ(read.value(), c.scale) << c.what << (big_endian ? ", most significant byte first" : "");
    }
  }
}

TEST(XSettings, a_property_gdk_would_misread_is_an_error) {
  XSettingsProperty p;
  p.integer(kScale, 2).string("Net/IconThemeName", "hicolor");
  const std::vector<uint8_t> whole = p.bytes();
  // Stops one byte short of the whole, so each proper prefix is tried, the empty one included. The
  // scale is written first: cuts inside the second setting fail although the scale's own bytes are
  // all there.
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    const auto read = xsettings_integer(cut, kScale);
    ASSERT_FALSE(read.ok()) << "cut at " << length;
    EXPECT_EQ(read.error(), "the property is cut short") << length;
  }
  std::vector<uint8_t> other = whole;
  // The first byte tells the byte order, and the error repeats the value found there.
  other[0] = 2;
  EXPECT_EQ(xsettings_integer(other, kScale).error(), "the property names no byte order (2)");
  // The unknown setting stands before a good scale, so the error shows that the reader does not
  // skip it to reach the 2.
  const auto unknown = xsettings_integer(XSettingsProperty().unknown(7, "Gtk/Other").integer(kScale, 2).bytes(), kScale);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "a setting of unknown type 7");
  const auto colour = xsettings_integer(XSettingsProperty().colour("Net/ThemeName").integer(kScale, 2).bytes(), kScale);
  ASSERT_FALSE(colour.ok());
  EXPECT_EQ(colour.error(), "the setting Net/ThemeName given as a colour");
}

}  // namespace
}  // namespace zarvel
