// Device-independent bitmaps (DIBs) as the clipboard carries them: a bitmap
// header (BITMAPCOREHEADER, BITMAPINFOHEADER or one of its V2-V5 extensions),
// optional colour masks and palette, then the pixel rows, with no file header.
//
// Pure code, no system calls: safe from any thread.
//
// Supported: 1, 4 and 8 bits with a palette, 16 and 32 bits as BI_RGB or
// BI_BITFIELDS / BI_ALPHABITFIELDS, 24 bits; rows bottom-up or top-down as
// the header's height says. Compressed bitmaps (RLE, JPEG, PNG) are refused.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/framework.h"  // RgbaImage
#include "platform/result.h"

namespace zarvel {

inline constexpr size_t kBitmapV5HeaderSize = 124;

struct DibSize {
  uint32_t width = 0;
  uint32_t height = 0;  // rows, whichever direction
};

// The size the header states, without touching the pixels.
Result<DibSize> dib_size(std::span<const uint8_t> dib);

// Decodes to 8-bit RGBA, rows top to bottom. 32-bit BI_RGB pixels carry no
// alpha (it comes out 255); with bit fields, a zero alpha mask gives 255.
Result<RgbaImage> decode_dib(std::span<const uint8_t> dib);

// A BITMAPV5HEADER (32 bits, BI_BITFIELDS with the BGRA masks, sRGB) followed
// by bottom-up BGRA rows.
std::vector<uint8_t> encode_dibv5(const RgbaImage& image);

// A 32-bit BI_RGB bitmap whose header names an alpha mask carries real
// alpha, but BI_RGB tells decoders to ignore it: this declares bit fields
// instead (with the BGR masks when the header's are zero). Only headers of 56
// bytes and more hold the masks (at 40..55); a 40-byte header is followed by
// the pixels (or by masks of its own), and X11 clients often offer one, so
// the header's own size decides where anything is. Anything else is left as
// it is.
void mark_dib_alpha(std::vector<uint8_t>& dib);

// The 14-byte BITMAPFILEHEADER put before a DIB to make a .bmp file, and its
// removal (fails when `bmp` does not start with "BM").
std::vector<uint8_t> dib_to_bmp_file(std::span<const uint8_t> dib);
Result<std::vector<uint8_t>> bmp_file_to_dib(std::span<const uint8_t> bmp);

}  // namespace zarvel
