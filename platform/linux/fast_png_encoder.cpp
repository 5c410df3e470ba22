#include "platform/linux/fast_png_encoder.h"

// Deflate is zlib's (its sync flush joins the strips into one stream);
// the checksums are libdeflate's, which use the CPU's vector and carry-less
// multiply instructions where zlib's loop goes byte by byte: Adler-32 over
// the whole filtered image was a sixth of the encoder's work.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "platform/byte_order.h"

namespace zarvel {
namespace {

void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  append_be32(out, static_cast<uint32_t>(size));
  uint32_t crc = libdeflate_crc32(0, type, 4);
  out.insert(out.end(), type, type + 4);
  if (size > 0) {
    crc = libdeflate_crc32(crc, data, size);
    out.insert(out.end(), data, data + size);
  }
  append_be32(out, crc);
}

inline int paeth(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  int ab = pa <= pb ? a : b;
  int best = pa <= pb ? pa : pb;
  return best <= pc ? ab : c;
}

// The five filters of one byte position; `a` is the byte to the left, `b`
// the one above, `c` above-left (0 outside the image).
template <int kType>
inline uint8_t filtered(int x, int a, int b, int c) {
  if constexpr (kType == 0) return uint8_t(x);
  if constexpr (kType == 1) return uint8_t(x - a);
  if constexpr (kType == 2) return uint8_t(x - b);
  if constexpr (kType == 3) return uint8_t(x - ((a + b) >> 1));
  if constexpr (kType == 4) return uint8_t(x - paeth(a, b, c));
}

// Sum of the filtered bytes as signed magnitudes over every fourth pixel of
// the row: a sample is enough to rank the filters, at a quarter of the cost.
template <int kType>
uint32_t score(const uint8_t* row, const uint8_t* prev, size_t len) {
  constexpr size_t bpp = 4;
  uint32_t sum = 0;
  for (size_t i = 0; i < bpp; ++i) sum += std::abs(int8_t(filtered<kType>(row[i], 0, prev[i], 0)));
  for (size_t p = 4 * bpp; p < len; p += 4 * bpp) {
    for (size_t i = p; i < p + bpp; ++i) {
      sum += std::abs(int8_t(filtered<kType>(row[i], row[i - bpp], prev[i], prev[i - bpp])));
    }
  }
  return sum;
}

template <int kType>
void apply(const uint8_t* row, const uint8_t* prev, size_t len, uint8_t* out) {
  constexpr size_t bpp = 4;
  for (size_t i = 0; i < bpp; ++i) out[i] = filtered<kType>(row[i], 0, prev[i], 0);
  for (size_t i = bpp; i < len; ++i) out[i] = filtered<kType>(row[i], row[i - bpp], prev[i], prev[i - bpp]);
}

// Writes the filter byte and the filtered row to `out`, choosing the filter
// whose output has the least sum of absolute (signed) values. `prev` is the
// row above (zeros for the first row).
void filter_row(const uint8_t* row, const uint8_t* prev, size_t len, uint8_t* out) {
  const uint32_t sums[5] = {score<0>(row, prev, len), score<1>(row, prev, len), score<2>(row, prev, len),
                            score<3>(row, prev, len), score<4>(row, prev, len)};
  const int type = static_cast<int>(std::min_element(sums, sums + 5) - sums);
  out[0] = uint8_t(type);
  switch (type) {
    case 0: apply<0>(row, prev, len, out + 1); break;
    case 1: apply<1>(row, prev, len, out + 1); break;
    case 2: apply<2>(row, prev, len, out + 1); break;
    case 3: apply<3>(row, prev, len, out + 1); break;
    default: apply<4>(row, prev, len, out + 1); break;
  }
}

struct Strip {
  uint32_t first_row = 0;
  uint32_t rows = 0;
  bool last = false;
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t raw_size = 0;
  bool ok = false;
};

// Rows are filtered and deflated a few at a time, so that deflate and the
// checksum read the filtered bytes while they are still in the cache, and no
// filtered copy of the whole strip is ever held.
constexpr uint32_t kRowsPerChunk = 16;

// Strips per thread: enough that a thread finishing its flat strips early
// takes over part of the busy ones.
constexpr uint64_t kStripsPerThread = 4;

// Feeds `size` bytes to deflate with `flush`, growing `out` (of which
// `*produced` bytes are written) whenever deflate fills it.
bool deflate_into(z_stream& z, const uint8_t* data, size_t size, int flush, std::vector<uint8_t>& out,
                  size_t* produced) {
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  for (;;) {
    if (*produced == out.size()) out.resize(out.size() * 2);
    z.next_out = out.data() + *produced;
    z.avail_out = static_cast<uInt>(out.size() - *produced);
    int rc = deflate(&z, flush);
    *produced = out.size() - z.avail_out;
    if (rc == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return true;
  }
}

void encode_strip(std::span<const uint8_t> rgba, uint32_t width, Strip& s) {
  const size_t len = size_t{width} * 4;
  const std::vector<uint8_t> zeros(len, 0);
  std::vector<uint8_t> chunk((len + 1) * std::min(kRowsPerChunk, s.rows));
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  s.raw_size = (len + 1) * s.rows;
  // Screenshots deflate to a small part of their size: start small, grow when full.
  s.deflated.resize(s.raw_size / 16 + 1024);
  size_t produced = 0;
  bool ok = true;
  for (uint32_t r = 0; r < s.rows && ok; r += kRowsPerChunk) {
    const uint32_t n = std::min(kRowsPerChunk, s.rows - r);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t y = s.first_row + r + i;
      const uint8_t* row = rgba.data() + size_t{y} * len;
      const uint8_t* prev = y > 0 ? row - len : zeros.data();  // the source row above, also across strips
      filter_row(row, prev, len, chunk.data() + i * (len + 1));
    }
    const size_t bytes = n * (len + 1);
    s.adler = libdeflate_adler32(s.adler, chunk.data(), bytes);
    // The strip's last piece ends on a byte boundary (a sync flush), so that
    // pieces join into one stream; the image's last one ends the stream.
    const bool end = r + n == s.rows;
    ok = deflate_into(z, chunk.data(), bytes, end ? (s.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH, s.deflated,
                      &produced);
  }
  s.deflated.resize(produced);
  deflateEnd(&z);
  s.ok = ok;
}

}  // namespace

Result<std::vector<uint8_t>> encode_png_fast(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                             unsigned max_threads) {
  if (width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) {
    return Error{"PNG encoding failed: pixel count does not match the size"};
  }
  // Strips of at least 1 MiB of pixels (smaller images, thumbnails, are not
  // worth a thread), a few per core: busy content (a photo) deflates several
  // times slower than flat windows, so threads take the next strip as they
  // finish instead of each waiting on one fixed share.
  const uint64_t min_rows = std::max<uint64_t>(1, (uint64_t{1} << 20) / (uint64_t{width} * 4));
  const uint64_t by_size = (height + min_rows - 1) / min_rows;
  const unsigned threads = static_cast<unsigned>(std::max<uint64_t>(
      1, std::min<uint64_t>({max_threads, std::max(1u, std::thread::hardware_concurrency()), by_size})));
  const uint64_t strip_count = threads == 1 ? 1 : std::min<uint64_t>(by_size, uint64_t{threads} * kStripsPerThread);
  std::vector<Strip> strips(strip_count);
  const uint32_t per = static_cast<uint32_t>((height + strip_count - 1) / strip_count);
  uint32_t row = 0;
  for (Strip& s : strips) {
    s.first_row = row;
    s.rows = std::min(per, height - row);
    row += s.rows;
  }
  strips.erase(std::remove_if(strips.begin(), strips.end(), [](const Strip& s) { return s.rows == 0; }),
               strips.end());
  strips.back().last = true;

  std::atomic<size_t> next_strip{0};
  auto work = [&] {
    for (size_t i = next_strip++; i < strips.size(); i = next_strip++) encode_strip(rgba, width, strips[i]);
  };
  std::vector<std::thread> workers;
  try {
    for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running, and this one, share the strips.
  }
  work();
  for (auto& t : workers) t.join();

  std::vector<uint8_t> idat;
  size_t total = 2 + 4;
  for (const Strip& s : strips) {
    if (!s.ok) return Error{"PNG encoding failed: deflate error"};
    total += s.deflated.size();
  }
  idat.reserve(total);
  idat.push_back(0x78);  // deflate, 32 KiB window
  idat.push_back(0x01);  // fastest level; 0x7801 is a multiple of 31
  uLong adler = 1;
  for (const Strip& s : strips) {
    idat.insert(idat.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.raw_size));
  }
  append_be32(idat, static_cast<uint32_t>(adler));

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out.reserve(idat.size() + 64);
  std::vector<uint8_t> ihdr;
  append_be32(ihdr, width);
  append_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
  put_chunk(out, "IDAT", idat.data(), idat.size());
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace zarvel
