/*
 * Checks the real PNG decoder against hand-built files whose few compressed bytes stand for a far
 * larger inflated or declared size. The helpers assemble chunks byte by byte with valid checksums,
 * so a header and its image data can disagree while the file stays well formed. Both tests take
 * resource readings around those decodes, because the memory and processor time spent matter as
 * much as the result.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/fake/resource_use.h"
#include "platform/linux/libpng_for_tests.h"
#include "platform/png_codec.h"

namespace zarvel {
namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

// The length counts the data alone, while the checksum covers the four type bytes and the data, so
// `start` is taken after the length is written. An empty chunk has length 0 and a checksum over
// its type.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_be32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A zlib stream of `zeros` zero bytes, made in slices so the test never holds
// the inflated size itself.
std::vector<uint8_t> deflate_zeros(uint64_t zeros) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<uint8_t> in(1 << 20, 0), out;
  std::vector<uint8_t> buf(1 << 16);
  for (uint64_t left = zeros;;) {
    uInt n = uInt(std::min<uint64_t>(left, in.size()));
    left -= n;
    z.next_in = in.data();
    z.avail_in = n;
    // The last slice goes in with Z_FINISH, so input and stream end in the same pass; a request
    // for no zeros starts with Z_FINISH at once.
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // A completely filled buffer may mean that more output is waiting, so deflate runs again until
    // it leaves room; only then may next_in move on to another slice.
    do {
      z.next_out = buf.data();
      z.avail_out = uInt(buf.size());
      rc = deflate(&z, flush);
      out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
    } while (z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// 8-bit RGBA header, the given IDAT payload and any chunks before it.
std::vector<uint8_t> png_with(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat,
                              const std::vector<std::pair<const char*, std::vector<uint8_t>>>& extra = {}) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put_chunk(png, "IHDR", ihdr);
  for (const auto& [type, data] : extra) put_chunk(png, type, data);
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> one_pixel_idat(std::vector<uint8_t> rgba) {
  rgba.insert(rgba.begin(), 0);  // filter byte
  std::vector<uint8_t> out(compressBound(uLong(rgba.size())));
  uLongf n = out.size();
  compress(out.data(), &n, rgba.data(), uLong(rgba.size()));
  out.resize(n);
  return out;
}

TEST(LibpngDecode, compressed_text_is_skipped_without_inflating_it) {
  // 128 MiB of text per chunk behind an eighth of a megabyte.
  std::vector<uint8_t> ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  std::vector<uint8_t> bomb = deflate_zeros(128ull << 20);
  ztxt.insert(ztxt.end(), bomb.begin(), bomb.end());
  std::vector<uint8_t> png =
      png_with(1, 1, one_pixel_idat({1, 2, 3, 4}), {{"zTXt", ztxt}, {"zTXt", ztxt}, {"iTXt", {'a', 0, 1, 0}}});

  ResourceUse before = resource_use_now();
  auto decoded = libpng_for_tests().decode_rgba(png);
  ResourceUse cost = resource_use_since(before);

  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
  // A single inflated text would take 128 MiB, eight times this ceiling.
  EXPECT_LT(cost.peak_rss_mib, 16);
  EXPECT_LT(cost.cpu_seconds, 0.5);
}

TEST(LibpngDecode, header_larger_than_its_data_is_refused_before_allocating) {
  // Equal to what the header asks for, 16384 * 16384 * 4 = 1073741824 bytes, so the limit test
  // passes and the refusal must come from the shortage of data. With no IDAT bytes the codec
  // allows for at most 1032 inflated bytes.
  const uint64_t clipboard_limit = 16384ull * 16384 * 4;
  struct Case {
    const char* name;
    std::vector<uint8_t> idat;
  } cases[] = {
      {"one row of data", one_pixel_idat({0, 0, 0, 0})},
      {"no data at all", {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> png = png_with(16384, 16384, c.idat);
    ResourceUse before = resource_use_now();
    auto decoded = libpng_for_tests().decode_rgba(png, clipboard_limit);
    ResourceUse cost = resource_use_since(before);
    ASSERT_FALSE(decoded.ok()) << c.name;
    EXPECT_NE(decoded.error().find("Format error decoding Png"), std::string::npos) << decoded.error();
    EXPECT_LT(cost.peak_rss_mib, 16) << c.name;
    EXPECT_LT(cost.cpu_seconds, 0.5) << c.name;
  }
  // Data that can inflate to the stated size is decoded as before.
  std::vector<uint8_t> row(1 + 4096 * 4, 0);
  std::vector<uint8_t> rows;
  for (int y = 0; y < 64; ++y) rows.insert(rows.end(), row.begin(), row.end());
  std::vector<uint8_t> idat(compressBound(uLong(rows.size())));
  uLongf n = idat.size();
  compress2(idat.data(), &n, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION);
  idat.resize(n);
  // The 4096 * 64 * 4 = 1048576 pixel bytes need at least 1016 bytes of IDAT at a ratio of 1032,
  // so tightly packed zero rows try the check close to its edge.
  auto decoded = libpng_for_tests().decode_rgba(png_with(4096, 64, idat), clipboard_limit);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().pixels.size(), 4096u * 64 * 4);
}

}  // namespace
}  // namespace zarvel
