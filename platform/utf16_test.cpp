#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(Utf16Test, round_trips_every_plane_and_replaces_what_cannot_be_represented) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  std::vector<uint8_t> encoded = utf8_to_utf16le(text);
  EXPECT_EQ(encoded, (std::vector<uint8_t>{0x61, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(utf16le_to_utf8(encoded), text);

  EXPECT_EQ(utf8_to_utf16le("\xFFx"), (std::vector<uint8_t>{0xFD, 0xFF, 'x', 0}));
  // A low surrogate alone, a high one before a letter.
  EXPECT_EQ(utf16le_to_utf8({0x00, 0xDC, 0x3D, 0xD8, 'b', 0}), "\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace zarvel
