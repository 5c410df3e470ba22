/*
 * Turns packed bitmap bytes into RGBA pixels and back, and adds or strips the file header of a
 * .bmp. Sizing, decoding and both file conversions rely on `parse_header`, whose `offset` tells
 * where the palette begins, or the pixels when there is none. `decode_dib` moves on from there
 * past the palette, checks that the rows fit in the buffer, and allocates the image after that.
 * `encode_dibv5` appends its header field by field, so the order of those calls is the layout.
 * `mark_dib_alpha` edits the raw bytes in place instead, and no state is kept between calls.
 */
#include "platform/dib.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "platform/byte_order.h"

namespace zarvel {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

struct Header {
  uint32_t header_size = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative = top-down
  uint16_t bit_count = 0;
  uint32_t compression = kBiRgb;
  uint32_t colors_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
  // Set when the masks came from the bitmap; otherwise `decode_dib` puts in the default ones for
  // the bit count.
  bool has_masks = false;
  size_t offset = 0;  // where the masks/palette after the header start
  // The 12-byte header: its palette entries take 3 bytes instead of 4, and its height is unsigned,
  // so its rows are bottom-up.
  bool core = false;
};

Result<Header> parse_header(std::span<const uint8_t> b) {
  Header h;
  if (b.size() < 4) return Error{"DIB too short for its header"};
  h.header_size = read_le32(b, 0);
  if (h.header_size == 12) {
    if (b.size() < 12) return Error{"DIB too short for its header"};
    h.core = true;
    h.width = read_le16(b, 4);
    h.height = read_le16(b, 6);
    h.bit_count = read_le16(b, 10);
    h.offset = 12;
    return h;
  }
  // Besides refusing odd sizes, this guarantees at least 40 bytes, which the fixed-offset reads
  // below depend on.
  if (h.header_size < 40 || h.header_size > b.size()) return Error{"DIB header size is invalid"};
  // The cast to `int32_t` keeps the sign (a stored 0xFFFFFFFE becomes -2), and the 64-bit field
  // lets even the lowest height be negated without overflow.
  h.width = static_cast<int32_t>(read_le32(b, 4));
  h.height = static_cast<int32_t>(read_le32(b, 8));
  h.bit_count = read_le16(b, 14);
  h.compression = read_le32(b, 16);
  h.colors_used = read_le32(b, 32);
  h.offset = h.header_size;
  if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
    h.has_masks = true;
    size_t mask_count = h.compression == kBiAlphaBitfields ? 4 : 3;
    if (h.header_size >= 52) {
      // V2 and later headers hold the masks themselves.
      for (size_t i = 0; i < 3; ++i) h.masks[i] = read_le32(b, 40 + 4 * i);
      // A header of 52 to 55 bytes has no room for an alpha mask, so it stays zero and the pixels
      // come out opaque.
      if (h.header_size >= 56) h.masks[3] = read_le32(b, 52);
    } else {
      if (b.size() < 40 + 4 * mask_count) return Error{"DIB too short for its colour masks"};
      for (size_t i = 0; i < mask_count; ++i) h.masks[i] = read_le32(b, 40 + 4 * i);
      // Masks behind a short header push the palette or pixels back: three of them give 40 + 12 =
      // 52, four give 56.
      h.offset = 40 + 4 * mask_count;
    }
  }
  return h;
}

// Scales the bits of `value` selected by `mask` to 0..255.
uint8_t scale_mask(uint32_t value, uint32_t mask) {
  // A zero mask must leave here: `countr_zero` would give 32, an undefined shift, and `max` would
  // be a zero divisor.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t v = (value & mask) >> shift;
  uint32_t max = mask >> shift;
  // Adding half of `max` rounds to nearest: 16 in a 5-bit field gives (16 * 255 + 15) / 31 = 132.
  // The product is 64-bit because a wide mask would overflow 32 bits.
  return static_cast<uint8_t>((uint64_t{v} * 255 + max / 2) / max);
}

}  // namespace

Result<DibSize> dib_size(std::span<const uint8_t> dib) {
  auto h = parse_header(dib);
  if (!h.ok()) return Error{h.error()};
  int64_t rows = h.value().height < 0 ? -h.value().height : h.value().height;
  if (h.value().width <= 0 || rows == 0) return Error{"DIB has no pixels"};
  if (h.value().width > std::numeric_limits<uint32_t>::max() || rows > std::numeric_limits<uint32_t>::max()) {
    return Error{"DIB size is invalid"};
  }
  return DibSize{static_cast<uint32_t>(h.value().width), static_cast<uint32_t>(rows)};
}

Result<RgbaImage> decode_dib(std::span<const uint8_t> b) {
  auto parsed = parse_header(b);
  if (!parsed.ok()) return Error{parsed.error()};
  Header h = parsed.value();
  // From here on the width and row count are known to be non-zero and to fit 32 bits; the
  // direction survives only in `h.height`.
  auto size = dib_size(b);
  if (!size.ok()) return Error{size.error()};
  const uint32_t width = size.value().width, rows = size.value().height;
  const bool top_down = h.height < 0;

  const uint16_t bits = h.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Error{"DIB bit count " + std::to_string(bits) + " is not supported"};
  }
  if (h.compression != kBiRgb &&
      !((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && (bits == 16 || bits == 32))) {
    return Error{"DIB compression " + std::to_string(h.compression) + " is not supported"};
  }

  // Palette.
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  size_t pos = h.offset;
  if (bits <= 8) {
    // A count of zero means the full palette for the depth, such as 16 entries for 4 bits. The
    // limit of 256 below keeps the size arithmetic small.
    size_t count = h.colors_used != 0 ? h.colors_used : (size_t{1} << bits);
    if (count > 256) return Error{"DIB palette is too large"};
    size_t entry = h.core ? 3 : 4;
    if (b.size() < pos + count * entry) return Error{"DIB too short for its palette"};
    for (size_t i = 0; i < count; ++i, pos += entry) {
      palette.push_back((uint32_t{b[pos + 2]} << 16) | (uint32_t{b[pos + 1]} << 8) | b[pos]);
    }
  } else if (h.colors_used != 0 && !h.core) {
    // A palette is allowed (as an optimisation hint) even for direct colours.
    if (h.colors_used > 256) return Error{"DIB palette is too large"};
    pos += size_t{h.colors_used} * 4;
  }

  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 = 3
  // words, or 12 bytes.
  const uint64_t stride = (uint64_t{width} * bits + 31) / 32 * 4;
  // `pos` is compared first so that the subtraction cannot wrap. The product fits 64 bits, as
  // width and rows are at most 2^31 and a pixel at most 4 bytes. The row loop reads without
  // further checks and relies on this one.
  if (pos > b.size() || stride * rows > b.size() - pos) return Error{"DIB too short for its pixels"};

  uint32_t masks[4];
  std::memcpy(masks, h.masks, sizeof(masks));
  if (!h.has_masks) {
    if (bits == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else {
      masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0;
    }
  }

  RgbaImage img;
  img.width = width;
  img.height = rows;
  img.pixels.resize(uint64_t{width} * rows * 4);
  for (uint32_t y = 0; y < rows; ++y) {
    // The output is top to bottom, so for a bottom-up bitmap of 3 rows, output row 0 reads stored
    // row 2.
    const uint8_t* src = b.data() + pos + (top_down ? y : rows - 1 - y) * stride;
    uint8_t* dst = img.pixels.data() + uint64_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x, dst += 4) {
      if (bits <= 8) {
        uint32_t index;
        if (bits == 8) {
          index = src[x];
        } else {
          uint32_t bit = x * bits;
          // The leftmost pixel sits in the highest bits. With 4 bits and x = 1, `bit` is 4, the
          // shift is 8 - 4 - 4 = 0, and the low half of byte 0 is taken.
          index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        }
        // A palette may be shorter than the depth allows, so an index past its end becomes opaque
        // black instead of reading out of bounds.
        uint32_t c = index < palette.size() ? palette[index] : 0;
        dst[0] = uint8_t(c >> 16), dst[1] = uint8_t(c >> 8), dst[2] = uint8_t(c), dst[3] = 255;
      } else if (bits == 24) {
        const uint8_t* p = src + x * 3;
        dst[0] = p[2], dst[1] = p[1], dst[2] = p[0], dst[3] = 255;
      } else {
        uint32_t v = bits == 16 ? uint32_t{src[x * 2]} | (uint32_t{src[x * 2 + 1]} << 8)
                                : read_le32(std::span<const uint8_t>(src + x * 4, 4), 0);
        dst[0] = scale_mask(v, masks[0]);
        dst[1] = scale_mask(v, masks[1]);
        dst[2] = scale_mask(v, masks[2]);
        dst[3] = masks[3] ? scale_mask(v, masks[3]) : 255;
      }
    }
  }
  return img;
}

std::vector<uint8_t> encode_dibv5(const RgbaImage& image) {
  std::vector<uint8_t> o;
  const uint32_t image_bytes = image.width * image.height * 4;
  o.reserve(kBitmapV5HeaderSize + image_bytes);
  append_le32(o, kBitmapV5HeaderSize);
  append_le32(o, image.width);
  append_le32(o, image.height);  // positive: bottom-up rows, as most readers expect
  append_le16(o, 1);
  append_le16(o, 32);
  append_le32(o, kBiBitfields);
  append_le32(o, image_bytes);
  append_le32(o, 0);  // x pixels per metre
  append_le32(o, 0);  // y pixels per metre
  append_le32(o, 0);  // colours used
  append_le32(o, 0);  // colours important
  append_le32(o, 0x00FF0000);
  append_le32(o, 0x0000FF00);
  append_le32(o, 0x000000FF);
  append_le32(o, 0xFF000000);
  append_le32(o, 0x73524742);  // LCS_sRGB ("sRGB")
  // Nine zeroed 32-bit values; together with the fields around them they bring the header to
  // exactly `kBitmapV5HeaderSize`.
  o.resize(o.size() + 36, 0);  // CIEXYZTRIPLE endpoints
  append_le32(o, 0);  // gamma red
  append_le32(o, 0);  // gamma green
  append_le32(o, 0);  // gamma blue
  append_le32(o, 4);  // LCS_GM_IMAGES
  append_le32(o, 0);  // profile data
  append_le32(o, 0);  // profile size
  append_le32(o, 0);  // reserved
  // Testing before decrementing lets the unsigned counter reach row 0 and stop, and skips the loop
  // for an empty image.
  for (uint32_t y = image.height; y-- > 0;) {
    const uint8_t* src = image.pixels.data() + uint64_t{y} * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x, src += 4) {
      o.push_back(src[2]);
      o.push_back(src[1]);
      o.push_back(src[0]);
      o.push_back(src[3]);
    }
  }
  return o;
}

std::vector<uint8_t> dib_to_bmp_file(std::span<const uint8_t> dib) {
  std::vector<uint8_t> o = {'B', 'M'};
  append_le32(o, static_cast<uint32_t>(14 + dib.size()));
  append_le32(o, 0);
  uint32_t offset = 14;
  auto h = parse_header(dib);
  // A DIB whose header does not parse is still wrapped, with the pixel offset left at 14. A 1-bit
  // one with a 40-byte header and default palette gets 14 + 40 + 2 * 4 = 62.
  if (h.ok()) {
    offset += static_cast<uint32_t>(h.value().offset);
    if (h.value().bit_count <= 8 && h.value().bit_count != 0) {
      uint32_t count = h.value().colors_used ? h.value().colors_used : (1u << h.value().bit_count);
      offset += count * (h.value().core ? 3 : 4);
    }
  }
  append_le32(o, offset);
  o.insert(o.end(), dib.begin(), dib.end());
  return o;
}

Result<std::vector<uint8_t>> bmp_file_to_dib(std::span<const uint8_t> bmp) {
  if (bmp.size() < 14 || bmp[0] != 'B' || bmp[1] != 'M') return Error{"not a BMP file"};
  std::vector<uint8_t> dib(bmp.begin() + 14, bmp.end());
  // A file may leave a gap between the header (with its palette) and the
  // pixels, which its pixel offset skips; a packed DIB has none.
  auto h = parse_header(dib);
  const uint64_t pixels_at = read_le32(bmp, 10);
  if (h.ok() && pixels_at >= 14) {
    uint64_t packed = h.value().offset;
    if (h.value().bit_count >= 1 && h.value().bit_count <= 8) {
      uint64_t count = h.value().colors_used ? h.value().colors_used : (uint64_t{1} << h.value().bit_count);
      packed += count * (h.value().core ? 3 : 4);
    }
    const uint64_t in_dib = pixels_at - 14;
    // Bytes are cut only when the stated offset lies past the packed position and inside the
    // buffer; any other offset leaves the data alone. With a 124-byte header and an offset of 142,
    // `in_dib` is 128 and 4 bytes go.
    if (in_dib > packed && in_dib <= dib.size()) dib.erase(dib.begin() + packed, dib.begin() + in_dib);
  }
  return dib;
}

void mark_dib_alpha(std::vector<uint8_t>& dib) {
  constexpr uint32_t kSmallestHeaderWithMasks = 56;
  if (dib.size() < 4) return;
  const uint32_t header_size = read_le32(dib, 0);
  if (header_size < kSmallestHeaderWithMasks || dib.size() < header_size) return;
  // The bit count, compression and alpha mask must all match before anything is written, so a
  // bitmap already using bit fields is not touched.
  if (read_le16(dib, 14) != 32 || read_le32(dib, 16) != kBiRgb || read_le32(dib, 52) != 0xFF000000u) return;
  write_le32(dib, 16, kBiBitfields);
  // The colour masks are filled in only when all three are zero; a header that names its own
  // channel order keeps it.
  if (read_le32(dib, 40) == 0 && read_le32(dib, 44) == 0 && read_le32(dib, 48) == 0) {
    write_le32(dib, 40, 0x00FF0000);
    write_le32(dib, 44, 0x0000FF00);
    write_le32(dib, 48, 0x000000FF);
  }
}

}  // namespace zarvel
