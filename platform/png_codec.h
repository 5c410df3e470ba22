// PNG decoding and encoding for the clipboard image history: any PNG to 8-bit
// RGBA, and 8-bit RGBA to PNG.
//
// Safe from any thread (no shared state). The real codec
// (platform/linux/libpng_codec.cpp) sits on libpng; tests wrap it in
// FakePngCodec (platform/fake/fake_png_codec.h) to make calls fail.
//
// Return convention: failures are `Error`s with the decoder's or encoder's
// text.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/framework.h"  // RgbaImage
#include "platform/result.h"

namespace zarvel {

// Decoded images above this many bytes of 8-bit RGBA are refused before any
// pixel is decoded (the decoder's standard limit).
inline constexpr uint64_t kPngDecodeMemoryLimit = 512ull * 1024 * 1024;
inline constexpr const char* kPngMemoryLimitError = "Memory limit exceeded";

enum class PngCompression {
  kFast,     // fastest zlib level with adaptive per-row filters (the history)
  kDefault,  // the encoder's default settings (the clipboard's "PNG" format)
};

class PngCodec {
 public:
  virtual ~PngCodec() = default;
  // Every colour type and bit depth, converted to 8-bit RGBA (16-bit samples
  // keep their high byte, palettes and tRNS become alpha, no gamma change).
  // Refuses (kPngMemoryLimitError) an image of more than `memory_limit`
  // bytes of RGBA before decoding its pixels.
  virtual Result<RgbaImage> decode_rgba(std::span<const uint8_t> png,
                                        uint64_t memory_limit = kPngDecodeMemoryLimit) = 0;
  // `rgba` holds exactly width * height * 4 bytes, rows top to bottom;
  // non-interlaced 8-bit RGBA output.
  virtual Result<std::vector<uint8_t>> encode_rgba(std::span<const uint8_t> rgba, uint32_t width,
                                                   uint32_t height, PngCompression compression) = 0;
};

}  // namespace zarvel
