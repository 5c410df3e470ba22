/*
 * Checks that a marked blue can be told from the plain one on screens of 5, 6, 8 and 10 bits a
 * channel. The helpers play the compositor: a colour is put into a pixel by one of two
 * conversions, and shows_mark must then accept the pixel of the marked colour and refuse that of
 * the plain one. Further tests pin the size of the move and the cases with no mark.
 */
#include "platform/screen_mark.h"

#include <bit>
#include <cstdlib>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

struct Screen {
  const char* name;
  ChannelMasks masks;
} const kScreens[] = {
    {"depth 15", {0x7c00, 0x03e0, 0x001f}},
    {"depth 16", {0xf800, 0x07e0, 0x001f}},
    {"depth 24", {0xff0000, 0x00ff00, 0x0000ff}},
    {"depth 30", {0x3ff00000, 0x000ffc00, 0x000003ff}},
};

// The ways a compositor puts an 8-bit value on a channel of `bits` bits.
unsigned rounded(unsigned value, int bits) {
  const unsigned largest = (1u << bits) - 1;
  // Adding 127 before dividing rounds to the nearest step: 128 on 5 bits gives (3968 + 127) / 255
  // = 16.
  return (value * largest + 127) / 255;
}
unsigned by_high_bits(unsigned value, int bits) {  // repeated below where the channel is wider
  // On 10 bits the top two bits are repeated below, so 255 becomes 1020 | 3 = 1023, the full
  // value.
  return bits <= 8 ? value >> (8 - bits) : value << (bits - 8) | value >> (16 - bits);
}
using Conversion = unsigned (*)(unsigned, int);
const Conversion kConversions[] = {rounded, by_high_bits};

unsigned long on_channel(Conversion convert, unsigned value, unsigned long mask) {
  return static_cast<unsigned long>(convert(value, std::popcount(mask))) << std::countr_zero(mask);
}

// What the screen reads for `colour` drawn opaque.
unsigned long shown(Conversion convert, const ChannelMasks& screen, Rgb8 colour) {
  return on_channel(convert, colour.r, screen.red) | on_channel(convert, colour.g, screen.green) |
         on_channel(convert, colour.b, screen.blue);
}

TEST(ScreenMark, the_screen_tells_the_mark_from_the_colour_it_marks_at_every_depth) {
  for (const Screen& screen : kScreens) {
    for (Conversion convert : kConversions) {
      for (unsigned v = 0; v < 256; ++v) {
        const Rgb8 colour{uint8_t(v), uint8_t(255 - v), uint8_t(v)};
        const std::optional<uint8_t> blue = marked_blue(colour.b, screen.masks.blue);
        ASSERT_TRUE(blue) << screen.name << ", blue " << v;
        const Rgb8 mark{colour.r, colour.g, *blue};
        EXPECT_TRUE(shows_mark(shown(convert, screen.masks, mark), screen.masks, mark))
            << screen.name << ": the picture's pixel, blue " << v << " marked " << int(*blue);
        EXPECT_FALSE(shows_mark(shown(convert, screen.masks, colour), screen.masks, mark))
            << screen.name << ": the window's pixel, blue " << v << " marked " << int(*blue);
      }
    }
  }
}

TEST(ScreenMark, is_one_unseen_step_of_blue_where_the_screen_has_8_bits_or_more) {
  // At 255 the mark goes down to 254, so the distance is compared without its sign.
  for (const unsigned long blue_mask : {0xfful, 0x3fful}) {
    for (unsigned v = 0; v < 256; ++v) EXPECT_EQ(std::abs(*marked_blue(uint8_t(v), blue_mask) - int(v)), 1) << v;
  }
}

TEST(ScreenMark, is_none_where_the_screens_blue_has_no_room_for_it) {
  EXPECT_FALSE(marked_blue(0x80, 0));    // no blue at all
  EXPECT_FALSE(marked_blue(0x80, 0x1));  // two steps of one bit
  EXPECT_FALSE(marked_blue(0x80, 0x3));  // 170 either way
  // The move is 170, and 32 + 170 = 202 still fits, so the mark goes up.
  EXPECT_EQ(marked_blue(0x20, 0x3), 0xca);
}

}  // namespace
}  // namespace zarvel
