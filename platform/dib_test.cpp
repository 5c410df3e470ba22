/*
 * Checks the bitmap functions against bytes written out by hand, so that expected pixels do not
 * come from the code under test. `info_dib` builds inputs with a 40-byte header for the decoding
 * and size tests, while the core-header test appends its own. The round-trip and alpha tests start
 * from `encode_dibv5` and feed its result to the other functions. Most tests run a table of named
 * cases and print the name on failure, so a new case is usually one more row.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/byte_order.h"

namespace zarvel {
namespace {

// A BITMAPINFOHEADER DIB; `rows` are the stored rows in stored order, each
// already padded to 4 bytes.
std::vector<uint8_t> info_dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                              std::vector<uint32_t> extra /* masks or palette */,
                              std::vector<std::vector<uint8_t>> rows, uint32_t colors_used = 0) {
  // Nothing here is checked or padded, so a test can describe a broken bitmap, such as one with
  // too few rows. The image size field stays zero, which the decoder does not read.
  std::vector<uint8_t> o;
  append_le32(o, 40);
  append_le32(o, uint32_t(width));
  append_le32(o, uint32_t(height));
  append_le16(o, 1);
  append_le16(o, bits);
  append_le32(o, compression);
  append_le32(o, 0);
  append_le32(o, 0);
  append_le32(o, 0);
  append_le32(o, colors_used);
  append_le32(o, 0);
  for (uint32_t v : extra) append_le32(o, v);
  for (auto& r : rows) o.insert(o.end(), r.begin(), r.end());
  return o;
}

using Px = std::vector<uint8_t>;

// The two 24-bit cases store the same rows and differ only in the sign of the height, so the
// expected rows swap. In the 5-5-5 case the bytes 0x00, 0x7C read as 0x7C00: red is 31 of 31 and
// scales to 255. The 5-6-5 case needs its own masks, since green has 6 bits there.
TEST(DecodeDib, direct_colour_depths_and_orientations) {
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    Px rgba;  // 2 x 2, top row first
  } cases[] = {
      {"24-bit bottom-up",
       info_dib(2, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}}),
       {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
      {"24-bit top-down",
       info_dib(2, -2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}}),
       {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
      {"32-bit BI_RGB ignores the fourth byte",
       info_dib(2, -2, 32, 0, {}, {{1, 2, 3, 9, 4, 5, 6, 9}, {7, 8, 9, 9, 10, 11, 12, 9}}),
       {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
      {"32-bit bit fields with alpha",
       info_dib(2, -2, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                {{1, 2, 3, 128, 4, 5, 6, 0}, {7, 8, 9, 255, 10, 11, 12, 1}}),
       {3, 2, 1, 128, 6, 5, 4, 0, 9, 8, 7, 255, 12, 11, 10, 1}},
      {"16-bit default 5-5-5",
       info_dib(2, -2, 16, 0, {}, {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0xFF, 0x7F}}),
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
      {"16-bit 5-6-5 bit fields",
       info_dib(2, -2, 16, 3, {0xF800, 0x07E0, 0x001F}, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0x00, 0x00}}),
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    auto img = decode_dib(c.dib);
    // The assertion stops the test at a failed decode, because the lines after it use the image.
    ASSERT_TRUE(img.ok()) << c.name << ": " << img.error();
    EXPECT_EQ(img.value().width, 2u) << c.name;
    // The height is 2 for the top-down cases as well, although their headers say -2.
    EXPECT_EQ(img.value().height, 2u) << c.name;
    EXPECT_EQ(img.value().pixels, c.rgba) << c.name;
  }
}

// Three pixels leave each row short of 4 bytes, so the padding is exercised. The 4-bit bytes 0x12,
// 0x30 hold indices 1, 2, 3 from the high half down, and the top bits 101 of the 1-bit row give
// red, black, red. That last case passes no colour count, so the decoder must assume 2 entries.
TEST(DecodeDib, palette_depths_with_row_padding) {
  const std::vector<uint32_t> palette = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF};  // BGRX as LE words
  const Px black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
  auto row_of = [](std::initializer_list<Px> px) {
    Px r;
    for (auto& p : px) r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    Px rgba;  // 3 x 1
  } cases[] = {
      {"8-bit", info_dib(3, 1, 8, 0, palette, {{1, 2, 3, 0}}, 4), row_of({red, green, blue})},
      {"4-bit", info_dib(3, 1, 4, 0, palette, {{0x12, 0x30, 0, 0}}, 4), row_of({red, green, blue})},
      {"1-bit", info_dib(3, 1, 1, 0, {0x000000, 0x00FF0000}, {{0b10100000, 0, 0, 0}}),
       row_of({red, black, red})},
  };
  for (const Case& c : cases) {
    auto img = decode_dib(c.dib);
    ASSERT_TRUE(img.ok()) << c.name << ": " << img.error();
    EXPECT_EQ(img.value().pixels, c.rgba) << c.name;
  }
}

TEST(DecodeDib, core_header_bottom_up) {
  // The 12-byte header has 16-bit sizes: here width 1, height 2, one plane and 24 bits. Each row
  // is 3 bytes of colour and 1 of padding, and the second stored row must come out on top.
  std::vector<uint8_t> dib;
  append_le32(dib, 12);
  append_le16(dib, 1);
  append_le16(dib, 2);
  append_le16(dib, 1);
  append_le16(dib, 24);
  dib.insert(dib.end(), {1, 2, 3, 0, 4, 5, 6, 0});
  auto img = decode_dib(dib);
  ASSERT_TRUE(img.ok()) << img.error();
  EXPECT_EQ(img.value().pixels, (Px{6, 5, 4, 255, 3, 2, 1, 255}));
}

// The cases stop at different checks. Two fail in the header; the cut-short pixels need 2 rows of
// 8 bytes but have 8 in all; the others fail on compression, width and bit count.
TEST(DecodeDib, refuses_what_it_cannot_read) {
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"empty", {}},
      {"header cut short", std::vector<uint8_t>(20, 0)},
      {"pixels cut short", info_dib(2, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 0, 0}})},
      {"RLE8", info_dib(1, 1, 8, 1, {0}, {{0, 0, 0, 0}}, 1)},
      {"zero width", info_dib(0, 1, 24, 0, {}, {{0, 0, 0, 0}})},
      {"bit count 2", info_dib(1, 1, 2, 0, {0, 0, 0, 0}, {{0, 0, 0, 0}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_dib(c.dib).ok()) << c.name;
}

TEST(DibSize, reads_the_header_only) {
  // The header states 16385 x 16384 top-down; no pixels follow.
  auto dib = info_dib(16385, -16384, 32, 0, {}, {});
  // Decoding this would need about 1 GB of pixels, so success here shows that the size can be
  // learned before any of them are present.
  auto size = dib_size(dib);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value().width, 16385u);
  EXPECT_EQ(size.value().height, 16384u);
}

TEST(EncodeDibV5, round_trips_with_alpha_and_wraps_as_bmp_file) {
  RgbaImage img{2, 3, {}};
  // The values run from 0 to 230 and are all different, so a swapped channel, a flipped row or a
  // lost alpha byte would show up in the comparison.
  for (uint8_t i = 0; i < 24; ++i) img.pixels.push_back(uint8_t(i * 10));
  std::vector<uint8_t> dib = encode_dibv5(img);
  ASSERT_EQ(dib.size(), kBitmapV5HeaderSize + 24);
  auto back = decode_dib(dib);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value().pixels, img.pixels);

  std::vector<uint8_t> bmp = dib_to_bmp_file(dib);
  EXPECT_EQ(bmp[0], 'B');
  // The offset is 138, which fits the lowest byte of the little-endian field, so looking at one
  // byte is enough.
  EXPECT_EQ(bmp[10], 14 + kBitmapV5HeaderSize);  // pixel offset
  auto unwrapped = bmp_file_to_dib(bmp);
  ASSERT_TRUE(unwrapped.ok());
  EXPECT_EQ(unwrapped.value(), dib);
  // A bare DIB starts with its header size, 124, and not with 'B', so it is refused.
  EXPECT_FALSE(bmp_file_to_dib(dib).ok());

  // A file whose pixel offset leaves a gap after the header.
  std::vector<uint8_t> gapped = bmp;
  // Four filler bytes go in at 138, where the pixels began, and the offset is raised to 142 to
  // match. Unwrapping must drop exactly these to get the original DIB back.
  gapped.insert(gapped.begin() + 14 + kBitmapV5HeaderSize, {0xEE, 0xEE, 0xEE, 0xEE});
  gapped[10] = uint8_t(14 + kBitmapV5HeaderSize + 4);
  auto closed = bmp_file_to_dib(gapped);
  ASSERT_TRUE(closed.ok());
  EXPECT_EQ(closed.value(), dib);
}

// Only a 32-bit BI_RGB header big enough to hold an alpha mask that names
// one is changed; everything else, short buffers included, stays as it is.
TEST(MarkDibAlpha, declares_bit_fields_only_where_the_header_holds_an_alpha_mask) {
  const std::vector<uint8_t> v5 = encode_dibv5(RgbaImage{1, 1, {10, 20, 30, 40}});
  auto with = [&](std::vector<std::pair<size_t, uint32_t>> fields, size_t size = 0) {
    std::vector<uint8_t> dib = v5;
    // Fields are patched while the buffer still has its full length; cutting it comes last, so the
    // offsets written to exist. A `size` of 0 means no cut.
    for (auto [at, value] : fields) write_le32(dib, at, value);
    if (size != 0) dib.resize(size);
    return dib;
  };
  // Turns the encoder's output into BI_RGB without colour masks but leaves the alpha mask at 52 in
  // place, which is the input that `mark_dib_alpha` changes.
  const std::vector<std::pair<size_t, uint32_t>> rgb_no_masks = {{16, 0}, {40, 0}, {44, 0}, {48, 0}};
  auto rgb_with = [&](std::vector<std::pair<size_t, uint32_t>> more) {
    auto all = rgb_no_masks;
    // The extra fields go after the common ones and are written later, so they win where both name
    // an offset: {40, 0xFF} replaces the zero at 40.
    all.insert(all.end(), more.begin(), more.end());
    return with(all);
  };
  // A 40-byte header whose pixels happen to read as an alpha mask where a
  // bigger header would hold one.
  std::vector<uint8_t> small(56, 0);
  write_le32(small, 0, 40);
  // With the compression already zero, the header size of 40 is the one thing that keeps this
  // buffer from being changed.
  small[14] = 32;
  write_le32(small, 52, 0xFF000000);
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    std::optional<std::array<uint32_t, 4>> fields;  // compression and the R, G, B masks after; nothing: unchanged
  } cases[] = {
      {"zero colour masks get BGR", rgb_with({}), std::array<uint32_t, 4>{3, 0x00FF0000, 0x0000FF00, 0x000000FF}},
      {"own colour masks kept", rgb_with({{40, 0xFF}, {44, 0xFF00}, {48, 0xFF0000}}),
       std::array<uint32_t, 4>{3, 0xFF, 0xFF00, 0xFF0000}},
      {"no alpha mask", rgb_with({{52, 0}}), std::nullopt},
      {"already bit fields", v5, std::nullopt},
      {"24 bits", rgb_with({{12, 1 | (24u << 16)}}), std::nullopt},
      {"40-byte header", small, std::nullopt},
      {"header longer than the buffer", with(rgb_no_masks, 100), std::nullopt},
      {"shorter than a header size", std::vector<uint8_t>{124, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Works on a copy so that the untouched input remains for the whole-buffer comparison.
    std::vector<uint8_t> dib = c.dib;
    mark_dib_alpha(dib);
    if (!c.fields) {
      EXPECT_EQ(dib, c.dib) << c.name;
      continue;
    }
    EXPECT_EQ((std::array<uint32_t, 4>{read_le32(dib, 16), read_le32(dib, 40), read_le32(dib, 44), read_le32(dib, 48)}),
              *c.fields)
        << c.name;
  }
  // Follows the change through to the decoder: the alpha of 40 survives, where the same pixel read
  // as BI_RGB would come out as 255.
  std::vector<uint8_t> fixed = rgb_with({});
  mark_dib_alpha(fixed);
  EXPECT_EQ(decode_dib(fixed).value().pixels, (std::vector<uint8_t>{10, 20, 30, 40}));
}

}  // namespace
}  // namespace zarvel
