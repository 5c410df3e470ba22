// PngCodec on libpng (the fast encoding has its own encoder,
// fast_png_encoder.h). libpng reports errors by longjmp: every libpng call
// sits in a function whose frame holds no C++ object with a destructor, and
// the error text is copied into a plain buffer before the jump.
#include <png.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/fast_png_encoder.h"
#include "platform/png_codec.h"

namespace zarvel {
namespace {

struct ReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct ErrorSlot {
  char text[256];
};

void on_error(png_structp png, png_const_charp message) {
  auto* slot = static_cast<ErrorSlot*>(png_get_error_ptr(png));
  std::snprintf(slot->text, sizeof(slot->text), "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "Unexpected end of PNG data");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

// Decodes into the buffer that `allocate` hands out once the header is known.
// decode_raw returns 0 on success, 1 on a libpng error (text in `error`), 2
// when `allocate` refused (over the limit, or `data_too_short`).
struct DecodeState;
struct DecodeState {
  ReadSource source;
  ErrorSlot error;
  uint32_t width;
  uint32_t height;
  // Called once the header is known; returns the row buffer or null to refuse.
  uint8_t* (*allocate)(DecodeState* st, uint32_t w, uint32_t h);
  void* ctx;
  uint64_t limit;
  bool data_can_fill;  // image_data_can_fill_header(), tested after the limit
  bool data_too_short;
};

int decode_raw(DecodeState* st) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->error, on_error, on_warning);
  if (!png) {
    std::snprintf(st->error.text, sizeof(st->error.text), "out of memory");
    return 1;
  }
  png_infop info = png_create_info_struct(png);
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  // The image's size is governed by the caller's memory limit, not libpng's
  // default width and height ceilings. Its cap on chunk allocations stays:
  // nothing but the pixels is ever needed, so text, colour profiles and the
  // other ancillary chunks are skipped unread (a zTXt chunk of a few hundred
  // kilobytes can inflate to gigabytes).
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, &st->source, read_from_memory);
  png_read_info(png, info);

  st->width = png_get_image_width(png, info);
  st->height = png_get_image_height(png, info);
  int color = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);

  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(color & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  uint8_t* pixels = st->allocate(st, st->width, st->height);
  if (!pixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 2;
  }
  rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * st->height));
  for (uint32_t y = 0; y < st->height; ++y) rows[y] = pixels + size_t{y} * st->width * 4;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_free(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

struct WriteSink {
  std::vector<uint8_t>* out;
};

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<WriteSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Same conventions as decode_raw: 0 on success, 1 with the text in `error`.
int encode_raw(const uint8_t* rgba, uint32_t width, uint32_t height, WriteSink* sink, ErrorSlot* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_error, on_warning);
  if (!png) {
    std::snprintf(error->text, sizeof(error->text), "out of memory");
    return 1;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 1;
  }
  png_set_write_fn(png, sink, write_to_memory, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgba + size_t{y} * width * 4));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 0;
}

// Deflate never expands input by more than this factor.
constexpr uint64_t kDeflateMaxRatio = 1032;

// False when the stream's IDAT chunks are too short to inflate to as many
// pixel bytes as its header declares. The pixel buffer is allocated (and
// zero-filled) before the first row is read, so a header that lies about its
// size must be caught before that. Unparseable streams pass: libpng reports
// those in its own words.
bool image_data_can_fill_header(std::span<const uint8_t> png) {
  if (png.size() < 33 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return true;
  const uint64_t width = read_be32(png, 16), height = read_be32(png, 20);
  const uint64_t depth = png[24];
  uint64_t channels;
  switch (png[25]) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: channels = 1;
  }
  uint64_t idat_bytes = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint64_t length = read_be32(png, at);
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) idat_bytes += length;
    if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  // Every pixel's bits, without filter bytes or row padding: a lower bound for
  // interlaced and plain images alike.
  const unsigned __int128 least_raw_bytes = (unsigned __int128)width * height * channels * depth / 8;
  return least_raw_bytes <= (unsigned __int128)(idat_bytes + 1) * kDeflateMaxRatio;
}

class LibpngCodec : public PngCodec {
 public:
  Result<RgbaImage> decode_rgba(std::span<const uint8_t> png, uint64_t memory_limit = kPngDecodeMemoryLimit) override {
    RgbaImage image;
    DecodeState st{};
    st.source = {png.data(), png.size(), 0};
    st.ctx = &image;
    st.limit = memory_limit;
    st.data_can_fill = image_data_can_fill_header(png);
    st.allocate = [](DecodeState* state, uint32_t w, uint32_t h) -> uint8_t* {
      auto* img = static_cast<RgbaImage*>(state->ctx);
      uint64_t bytes = uint64_t{w} * h * 4;
      if (bytes > state->limit) return nullptr;
      if (!state->data_can_fill) {
        state->data_too_short = true;
        return nullptr;
      }
      try {
        img->pixels.resize(bytes);
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      img->width = w;
      img->height = h;
      return img->pixels.data();
    };
    int rc = decode_raw(&st);
    if (rc == 2 && st.data_too_short) {
      return Error{"Format error decoding Png: the image data is too short for the size in its header"};
    }
    if (rc == 2) return Error{kPngMemoryLimitError};
    if (rc != 0) return Error{std::string("Format error decoding Png: ") + st.error.text};
    return image;
  }

  Result<std::vector<uint8_t>> encode_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                           PngCompression compression) override {
    if (width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) {
      return Error{"PNG encoding failed: pixel count does not match the size"};
    }
    if (compression == PngCompression::kFast) return encode_png_fast(rgba, width, height);
    std::vector<uint8_t> out;
    out.reserve(rgba.size() / 4 + 1024);
    WriteSink sink{&out};
    ErrorSlot error{};
    if (encode_raw(rgba.data(), width, height, &sink, &error) != 0) {
      return Error{std::string("PNG encoding failed: ") + error.text};
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<PngCodec> make_libpng_codec() { return std::make_unique<LibpngCodec>(); }

}  // namespace zarvel
