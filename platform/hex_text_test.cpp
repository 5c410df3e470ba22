#include "platform/hex_text.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Digests are compared as this text against published checksums, so both
// nibbles, their order and the letters' case matter.
TEST(HexText, two_lower_case_digits_a_byte_high_nibble_first) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xf0, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa5f0ff");
  EXPECT_EQ(hex_lower({}), "");
}

}  // namespace
}  // namespace zarvel
