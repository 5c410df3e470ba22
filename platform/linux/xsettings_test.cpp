#include "platform/linux/xsettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarvel {
namespace {

// A property as a settings daemon writes it, in either byte order.
class Property {
 public:
  explicit Property(bool big_endian = false) : big_(big_endian) {
    bytes_ = {uint8_t(big_endian ? 1 : 0), 0, 0, 0};
    card(7, 4);  // serial
    card(0, 4);  // the count, set as settings are added
  }
  Property& integer(const std::string& name, int32_t value) {
    head(0, name);
    card(static_cast<uint32_t>(value), 4);
    return counted();
  }
  Property& string(const std::string& name, const std::string& value) {
    head(1, name);
    card(value.size(), 4);
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    bytes_.resize(bytes_.size() + (4 - value.size() % 4) % 4);
    return counted();
  }
  Property& colour(const std::string& name) {
    head(2, name);
    bytes_.resize(bytes_.size() + 8, 0xff);
    return counted();
  }
  // A setting of a type no reader knows, with four bytes of value.
  Property& unknown(uint8_t type, const std::string& name) {
    head(type, name);
    card(0, 4);
    return counted();
  }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  void card(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_ ? size - 1 - i : i);
      bytes_.push_back(uint8_t(value >> shift));
    }
  }
  void head(uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    card(name.size(), 2);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.resize(bytes_.size() + (4 - name.size() % 4) % 4);
    card(3, 4);  // last change's serial
  }
  Property& counted() {
    ++count_;
    const size_t at = 8;
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(count_ >> (8 * (big_ ? 3 - i : i)));
    return *this;
  }
  bool big_;
  uint32_t count_ = 0;
  std::vector<uint8_t> bytes_;
};

const std::string kScale = "Gdk/WindowScalingFactor";

// What GDK takes for the window scale from each property: a value, or
// none where it keeps the scale it had.
TEST(XSettings, reads_the_scale_as_gdk_takes_it) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    Property property;
    std::optional<int32_t> scale;
  };
  const Case cases[] = {
      {"between strings and colours", Property().string("Net/ThemeName", "Adwaita").integer(kScale, 2).colour("C"),
       2},
      {"most significant byte first", Property(true).integer("Xft/DPI", 98304).integer(kScale, 3), 3},
      {"a negative value", Property().integer(kScale, -1), -1},
      {"no settings at all", Property(true), std::nullopt},
      {"no scale among the settings", Property().integer("Xft/DPI", 196608), std::nullopt},
      {"the scale as a string", Property().string(kScale, "2"), std::nullopt},
      {"a name cut at a NUL", Property().integer(kScale + "\0tail"s, 2), 2},
      {"a NUL inside the name", Property().integer("Gdk/Window\0ScalingFactor"s, 2), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = xsettings_integer(c.property.bytes(), kScale);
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
    std::function<void(Property&)> write;
    std::optional<int32_t> scale;
  };
  const Case cases[] = {
      {"the scale twice", [](Property& p) { p.integer(kScale, 2).integer(kScale, 2); }, std::nullopt},
      {"a stored name twice", [](Property& p) { p.integer(kScale, 2).integer("Xft/DPI", 1).integer("Xft/DPI", 1); },
       std::nullopt},
      {"a stored name twice, of two types",
       [](Property& p) { p.string("Net/ThemeName", "A").integer("Net/ThemeName", 1).integer(kScale, 2); },
       std::nullopt},
      {"the same up to a NUL", [](Property& p) { p.integer(kScale, 2).integer(kScale + "\0b"s, 3); }, std::nullopt},
      {"a name GDK does not store twice, then scale 0",
       [](Property& p) { p.integer("Foo/Bar", 1).integer("Foo/Bar", 1).integer(kScale, 0); }, 0},
      {"empty names twice", [](Property& p) { p.integer("", 1).string("", "x").integer(kScale, 0); }, 0},
      {"names GDK does not store, the same up to a NUL",
       [](Property& p) { p.integer("Foo/Bar\0a"s, 1).integer("Foo/Bar\0b"s, 1).integer(kScale, 3); }, 3},
  };
  for (bool big_endian : {false, true}) {
    for (const Case& c : cases) {
      Property property(big_endian);
      c.write(property);
      const auto read = xsettings_integer(property.bytes(), kScale);
      ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
      EXPECT_EQ(read.value(), c.scale) << c.what << (big_endian ? ", most significant byte first" : "");
    }
  }
}

TEST(XSettings, a_property_gdk_would_misread_is_an_error) {
  Property p;
  p.integer(kScale, 2).string("Net/IconThemeName", "hicolor");
  const std::vector<uint8_t> whole = p.bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    const auto read = xsettings_integer(cut, kScale);
    ASSERT_FALSE(read.ok()) << "cut at " << length;
    EXPECT_EQ(read.error(), "the property is cut short") << length;
  }
  std::vector<uint8_t> other = whole;
  other[0] = 2;
  EXPECT_EQ(xsettings_integer(other, kScale).error(), "the property names no byte order (2)");
  const auto unknown = xsettings_integer(Property().unknown(7, "Gtk/Other").integer(kScale, 2).bytes(), kScale);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "a setting of unknown type 7");
}

}  // namespace
}  // namespace zarvel
