// The fast PNG encoder behind PngCompression::kFast: 8-bit RGBA, adaptive
// per-row filters (least sum of absolute differences over a sample of the
// row), zlib at its fastest level. Horizontal strips of rows are filtered and
// deflated on several threads at once and joined into one zlib stream
// (sync-flushed deflate pieces, combined Adler-32), so that a 3840x2160
// screenshot takes tens of milliseconds rather than hundreds.
//
// Safe from any thread; starts and joins its own worker threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace zarvel {

Result<std::vector<uint8_t>> encode_png_fast(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                             unsigned max_threads = 8);

}  // namespace zarvel
