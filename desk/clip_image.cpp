#include "desk/clip_image.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/thread.h"

namespace zarvel {

uint64_t image_fingerprint(uint64_t width, uint64_t height, std::span<const uint8_t> pixels) {
  uint64_t h = 0xcbf29ce484222325ull ^ ((width << 32) | height);
  const size_t step = std::max<size_t>(pixels.size() / 65536, 1);
  for (size_t i = 0; i < pixels.size(); i += step) {
    h ^= pixels[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

ThumbSize thumbnail_size(uint32_t width, uint32_t height) {
  double scale = std::min({480.0 / width, 270.0 / height, 1.0});
  // std::round rounds halves away from zero.
  auto side = [&](uint32_t v) {
    return static_cast<uint32_t>(std::max(1.0, std::round(static_cast<double>(v) * scale)));
  };
  return {side(width), side(height)};
}

namespace {

// Block bounds [first, end) of output index `i` of `n` over `size` source
// indices, `ratio` = size / n: the same ceiling rule for rows and columns.
void block_bounds(uint32_t i, float ratio, uint32_t size, uint32_t* first, uint32_t* end) {
  float a = static_cast<float>(i) * ratio;
  *first = std::min(static_cast<uint32_t>(std::ceil(a)), size - 1);
  *end = std::min(std::max(static_cast<uint32_t>(std::ceil(a + ratio)), *first), size);
}

// Output rows [y0, y1) of the reduction into `out`.
void reduce_rows(const RgbaImage& src, RgbaImage& out, const std::vector<uint32_t>& col_first,
                 const std::vector<uint32_t>& col_end, float ry, uint32_t y0, uint32_t y1) {
  const uint32_t W = src.width, H = src.height, w = out.width;
  // 32-bit sums: a block spans about max(W/480, H/270) rows, so a column's
  // sum stays far below 2^32 for any image that fits in memory, and the row
  // loop handles twice the bytes per vector instruction of 64-bit sums.
  std::vector<uint32_t> column_sums(size_t{W} * 4);
  for (uint32_t y = y0; y < y1; ++y) {
    uint32_t first = 0, end = 0;
    block_bounds(y, ry, H, &first, &end);
    // Sum the block's rows per source column, then the columns per block.
    std::fill(column_sums.begin(), column_sums.end(), 0);
    for (uint32_t sy = first; sy < end; ++sy) {
      const uint8_t* row = src.pixels.data() + size_t{sy} * W * 4;
      for (size_t i = 0; i < size_t{W} * 4; ++i) column_sums[i] += row[i];
    }
    const uint64_t rows = end - first;
    for (uint32_t x = 0; x < w; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t sx = col_first[x]; sx < col_end[x]; ++sx) {
        for (int c = 0; c < 4; ++c) sum[c] += column_sums[size_t{sx} * 4 + c];
      }
      const uint64_t n = rows * (col_end[x] - col_first[x]);
      uint8_t* dst = out.pixels.data() + (size_t{y} * w + x) * 4;
      for (int c = 0; c < 4; ++c) {
        dst[c] = n == 0 ? 0 : static_cast<uint8_t>(std::min<uint64_t>((sum[c] + n / 2) / n, 255));
      }
    }
  }
}

}  // namespace

RgbaImage reduce_area_average(const RgbaImage& src, ThumbSize to, unsigned max_threads) {
  const uint32_t W = src.width, H = src.height, w = to.width, h = to.height;
  const float rx = static_cast<float>(W) / static_cast<float>(w);
  const float ry = static_cast<float>(H) / static_cast<float>(h);

  // Column spans are the same for every row: work them out once.
  std::vector<uint32_t> col_first(w), col_end(w);
  for (uint32_t x = 0; x < w; ++x) block_bounds(x, rx, W, &col_first[x], &col_end[x]);

  RgbaImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t{w} * h * 4);
  // Reading the source is the whole cost, and one core cannot draw all the
  // memory bandwidth: bands of output rows go to threads, each band reading
  // at least 1 MiB of source, so a small image stays on the calling thread.
  const uint64_t by_size = std::max<uint64_t>(1, uint64_t{W} * H * 4 >> 20);
  const unsigned bands = static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>({max_threads, by_size, h})));
  const uint32_t per = (h + bands - 1) / bands;
  std::vector<std::function<void()>> band_jobs;
  for (uint32_t y0 = 0; y0 < h; y0 += per) {
    const uint32_t y1 = std::min(h, y0 + per);
    band_jobs.push_back([&, y0, y1] { reduce_rows(src, out, col_first, col_end, ry, y0, y1); });
  }
  run_in_parallel(std::move(band_jobs));
  return out;
}

std::optional<std::vector<uint8_t>> encode_rgba_png(PngCodec& codec, std::span<const uint8_t> pixels,
                                                    uint32_t width, uint32_t height) {
  auto png = codec.encode_rgba(pixels, width, height, PngCompression::kFast);
  if (!png.ok()) return std::nullopt;
  return std::move(png).value();
}

}  // namespace zarvel
