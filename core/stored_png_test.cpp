/*
 * Checks the stored PNG writer three ways: exact bytes for one pixel, the block structure of the
 * zlib stream, and a round trip through libpng as an independent decoder. The stream test walks
 * the blocks by hand, which lets it cover an empty input that no image produces. The chunk test
 * compares against png_crc32 itself, so a fixed check value pins that function down as well.
 */
#include "core/stored_png.h"

#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "platform/linux/libpng_for_tests.h"
#include "platform/png_codec.h"

namespace zarvel {
namespace {

TEST(StoredPng, one_pixel_is_byte_exact_and_decodes_to_that_pixel) {
  const std::vector<uint8_t> pixel = {0xFF, 0x80, 0x00, 0x7F};
  // The IDAT length 0x10 is 2 header bytes, 5 of block header, 5 raw bytes (filter byte 0 and the
  // pixel) and 4 of Adler-32. Over 00 FF 80 00 7F the two Adler sums end at 511 and 1536, hence 06
  // 00 01 FF.
  const std::vector<uint8_t> expected = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                      // signature
      0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // IHDR
      0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89,                    //
      0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x01,                          // IDAT, zlib header
      0x01, 0x05, 0x00, 0xFA, 0xFF, 0x00, 0xFF, 0x80, 0x00, 0x7F,                          // one last stored block
      0x06, 0x00, 0x01, 0xFF, 0xD1, 0x19, 0x7D, 0x5F,                                      // Adler-32, CRC
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,              // IEND
  };
  std::vector<uint8_t> png = write_stored_png(1, 1, pixel);
  EXPECT_EQ(png, expected);

  auto decoded = libpng_for_tests().decode_rgba(png);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().width, 1u);
  EXPECT_EQ(decoded.value().pixels, pixel);
}

TEST(StoredPng, splits_raw_data_into_blocks_of_65535) {
  // 65,535 raw bytes: one block marked last. 65,536: 65,535 + 1, the second last.
  auto blocks_of = [](size_t raw_size) {
    std::vector<uint8_t> raw(raw_size, 0xAB);
    std::vector<uint8_t> z = zlib_stored_stream(raw);
    std::vector<std::pair<int, size_t>> blocks;  // (final flag, LEN)
    size_t at = 2;
    // The last 4 bytes are the Adler-32, so a block header must fit before them. Empty input still
    // gives one block: 2 + 5 + 4 = 11 bytes.
    while (at + 5 <= z.size() - 4) {
      size_t len = z[at + 1] | (z[at + 2] << 8);
      EXPECT_EQ(uint16_t(z[at + 3] | (z[at + 4] << 8)), uint16_t(~len));
      blocks.emplace_back(z[at], len);
      at += 5 + len;
    }
    EXPECT_EQ(at, z.size() - 4);
    EXPECT_EQ(read_be32(z, at), adler32(raw));
    return blocks;
  };
  using Blocks = std::vector<std::pair<int, size_t>>;
  EXPECT_EQ(blocks_of(65535), (Blocks{{1, 65535}}));
  EXPECT_EQ(blocks_of(65536), (Blocks{{0, 65535}, {1, 1}}));
  EXPECT_EQ(blocks_of(0), (Blocks{{1, 0}}));
}

TEST(StoredPng, large_image_round_trips_through_a_standard_decoder) {
  // 200 x 100 RGBA = 80,100 raw bytes: two blocks, Adler sums past 5552 bytes.
  const uint32_t w = 200, h = 100;
  std::vector<uint8_t> pixels(w * h * 4);
  // i * 7 alone would repeat every 256 bytes; the i / 13 term stretches that to 3,328.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 13);
  auto decoded = libpng_for_tests().decode_rgba(write_stored_png(w, h, pixels));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().pixels, pixels);
}

TEST(PngChunk, length_type_data_and_crc_over_type_and_data) {
  // The byte already there must survive, so the chunk starts at offset 1: type at 5, data at 9,
  // CRC at 12.
  std::vector<uint8_t> out = {0xEE};
  std::vector<uint8_t> data = {1, 2, 3};
  write_png_chunk(out, "tEXt", data);
  ASSERT_EQ(out.size(), 1u + 4 + 4 + 3 + 4);
  EXPECT_EQ(read_be32(out, 1), 3u);
  EXPECT_EQ(std::string(out.begin() + 5, out.begin() + 9), "tEXt");
  std::vector<uint8_t> covered(out.begin() + 5, out.begin() + 12);
  EXPECT_EQ(read_be32(out, 12), png_crc32(covered));
  // The standard check value of CRC-32.
  std::string check = "123456789";
  EXPECT_EQ(png_crc32(std::vector<uint8_t>(check.begin(), check.end())), 0xCBF43926u);
}

}  // namespace
}  // namespace zarvel
