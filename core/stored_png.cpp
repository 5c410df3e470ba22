/*
 * Writes PNG files without compressing: pixels go into stored zlib blocks, which need only framing
 * and checksums. write_stored_png puts a filter byte before each row, wraps the rows in a zlib
 * stream and emits the chunks in their required order. Each chunk carries a CRC-32, and the stream
 * ends with an Adler-32 of the raw rows.
 */
#include "core/stored_png.h"

#include <algorithm>
#include <array>

#include "platform/byte_order.h"

namespace zarvel {
namespace {

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // One step per bit, lowest first, as the reflected form of CRC-32 needs.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = make_crc_table();

}  // namespace

// `crc` continues an earlier call's result (0 to start).
uint32_t png_crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  // Undoes the inversion that ended the earlier call, so feeding data in pieces gives the same
  // result as all at once; 0 becomes the all-ones start.
  uint32_t c = ~crc;
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t adler32(std::span<const uint8_t> bytes) {
  constexpr uint32_t kMod = 65521;
  uint32_t a = 1, b = 0;
  // 5552 bytes is the most that can be summed before b could overflow 32 bits.
  size_t i = 0;
  while (i < bytes.size()) {
    // Taking the remainder once per run instead of per byte is enough, as long as a run stays
    // within this length.
    size_t end = std::min(bytes.size(), i + 5552);
    for (; i < end; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  append_be32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its start is marked after the
  // length.
  size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  append_be32(out, png_crc32(std::span<const uint8_t>(out.data() + type_at, type.size() + data.size())));
}

std::vector<uint8_t> zlib_stored_stream(std::span<const uint8_t> raw) {
  constexpr size_t kBlock = 65535;
  std::vector<uint8_t> z;
  // Five bytes of header per block, plus two before the blocks and four of checksum after them.
  // 70000 bytes make two blocks, of 65535 and 4465, so 70016 in total.
  z.reserve(raw.size() + (raw.size() / kBlock + 1) * 5 + 6);
  z.push_back(0x78);
  z.push_back(0x01);
  size_t pos = 0;
  // The body runs at least once, so empty input still gets the final block the format requires,
  // with length 0.
  do {
    size_t len = std::min(kBlock, raw.size() - pos);
    bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    // The length is followed by its complement, both low byte first, unlike the big-endian
    // checksum at the end.
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + len);
    pos += len;
  } while (pos < raw.size());
  append_be32(z, adler32(raw));
  return z;
}

std::vector<uint8_t> write_stored_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  const size_t row = size_t{width} * 4;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Filter type 0: the row's bytes follow unchanged.
    raw.push_back(0);
    // The caller must supply width * height * 4 bytes; the size is not checked here.
    raw.insert(raw.end(), rgba.begin() + y * row, rgba.begin() + (y + 1) * row);
  }

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  append_be32(ihdr, width);
  append_be32(ihdr, height);
  // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  write_png_chunk(out, "IHDR", ihdr);
  write_png_chunk(out, "IDAT", zlib_stored_stream(raw));
  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace zarvel
