/*
 * Puts call counts and scripted failures in front of an optional real codec. A scripted failure is
 * used up first, even with no codec set, and every call counts.
 */
#include "platform/fake/fake_png_codec.h"

namespace zarvel {

Result<RgbaImage> FakePngCodec::decode_rgba(std::span<const uint8_t> png, uint64_t memory_limit) {
  {
    // The lock covers just the counters and ends before the real codec runs, so slow calls don't
    // block each other.
    std::lock_guard<std::mutex> lock(mu);
    ++decode_calls;
    if (decodes_failing > 0) {
      --decodes_failing;
      return Error{"fake decode failure"};
    }
  }
  if (!inner_) return Error{"no PNG codec in this test"};
  return inner_->decode_rgba(png, memory_limit);
}

Result<std::vector<uint8_t>> FakePngCodec::encode_rgba(std::span<const uint8_t> rgba, uint32_t width,
                                                       uint32_t height, PngCompression compression) {
  {
    std::lock_guard<std::mutex> lock(mu);
    ++encode_calls;
    if (encodes_failing > 0) {
      --encodes_failing;
      return Error{"fake encode failure"};
    }
  }
  if (!inner_) return Error{"no PNG codec in this test"};
  return inner_->encode_rgba(rgba, width, height, compression);
}

}  // namespace zarvel
