#include "platform/linux/xsettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

// A property as a settings daemon writes it, in either byte order.
class Property {
 public:
  explicit Property(bool big_endian) : big_(big_endian) {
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

TEST(XSettings, reads_the_integers_between_strings_and_colours_in_either_byte_order) {
  for (bool big : {false, true}) {
    Property p(big);
    p.string("Net/ThemeName", "Adwaita")
        .integer("Gdk/WindowScalingFactor", 2)
        .colour("Gtk/Colour")
        .integer("Xft/DPI", -1)
        .integer("Gdk/UnscaledDPI", 96 * 1024);
    const auto read = xsettings_integers(p.bytes());
    ASSERT_TRUE(read) << big;
    EXPECT_EQ(*read, (std::map<std::string, int32_t>{
                         {"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", -1}, {"Gdk/UnscaledDPI", 98304}}))
        << big;
  }
}

TEST(XSettings, a_property_cut_short_or_of_another_format_is_none) {
  Property p(false);
  p.integer("Gdk/WindowScalingFactor", 2).string("Net/IconThemeName", "hicolor");
  const std::vector<uint8_t> whole = p.bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    EXPECT_FALSE(xsettings_integers(cut)) << "cut at " << length;
  }
  std::vector<uint8_t> other = whole;
  other[0] = 2;  // no such byte order
  EXPECT_FALSE(xsettings_integers(other));
  std::vector<uint8_t> unknown_type = whole;
  unknown_type[12] = 9;
  EXPECT_FALSE(xsettings_integers(unknown_type));
  EXPECT_TRUE(xsettings_integers(Property(true).bytes()));  // no settings at all
}

}  // namespace
}  // namespace zarvel
