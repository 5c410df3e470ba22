/*
 * Checks the encoder from the outside: generated pixels are encoded, decoded again by a separate
 * PNG decoder and compared byte for byte, over several sizes and thread limits. A second test
 * requires equal input to give equal output and a buffer that does not fit its stated size to be
 * refused.
 */
#include "platform/linux/libpng_for_tests.h"
#include "platform/linux/fast_png_encoder.h"

#include <gtest/gtest.h>

#include "platform/png_codec.h"

namespace zarvel {
namespace {

// Smooth gradients, flat runs and noise, so that every filter wins somewhere.
std::vector<uint8_t> mixed(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(size_t{w} * h * 4);
  uint32_t seed = 7;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = px.data() + (size_t{y} * w + x) * 4;
      // Stepped for every pixel, even in bands that do not use it; the fixed start makes each call
      // with the same size return the same image.
      seed = seed * 1664525u + 1013904223u;
      // Bands of 7 rows, repeating every 28: row 6 is a gradient, row 7 flat, row 14 noise, row 21
      // the products.
      switch ((y / 7) % 4) {
        case 0: p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255; break;
        case 1: p[0] = p[1] = p[2] = 40, p[3] = uint8_t(x % 3 ? 255 : 0); break;
        case 2: p[0] = uint8_t(seed), p[1] = uint8_t(seed >> 8), p[2] = uint8_t(seed >> 16), p[3] = uint8_t(seed >> 24); break;
        default: p[0] = uint8_t(x * y), p[1] = uint8_t(x ^ y), p[2] = uint8_t(3 * x), p[3] = uint8_t(200 - y); break;
      }
    }
  }
  return px;
}

TEST(FastPngEncoder, round_trips_through_a_standard_decoder_whatever_the_strips) {
  struct Case {
    uint32_t w, h;
    unsigned threads;
  } cases[] = {{1, 1, 8}, {1, 300, 8}, {37, 129, 2}, {640, 481, 8}, {640, 481, 1}, {300, 64, 8},
               {1024, 2600, 3}};  // more strips than threads: threads take the next one as they finish
  for (const Case& c : cases) {
    std::vector<uint8_t> px = mixed(c.w, c.h);
    auto png = encode_png_fast(px, c.w, c.h, c.threads);
    ASSERT_TRUE(png.ok()) << png.error();
    auto back = libpng_for_tests().decode_rgba(png.value());
    ASSERT_TRUE(back.ok()) << c.w << "x" << c.h << ": " << back.error();
    EXPECT_EQ(back.value().width, c.w);
    EXPECT_EQ(back.value().height, c.h);
    EXPECT_EQ(back.value().pixels, px) << c.w << "x" << c.h << " on " << c.threads;
  }
}

TEST(FastPngEncoder, same_input_same_bytes_and_wrong_sizes_refused) {
  std::vector<uint8_t> px = mixed(100, 200);
  EXPECT_EQ(encode_png_fast(px, 100, 200).value(), encode_png_fast(px, 100, 200).value());
  // 100x200 needs 80000 bytes and 100x199 only 79600, so a buffer that is too long fails as well.
  EXPECT_FALSE(encode_png_fast(px, 100, 199).ok());
  EXPECT_FALSE(encode_png_fast({}, 0, 0).ok());
}

}  // namespace
}  // namespace zarvel
