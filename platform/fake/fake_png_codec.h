// A PNG codec for tests: passes calls to a real codec unless a failure is
// scripted, and counts the calls. Without a real codec every call fails.
//
// Thread-safe.
#pragma once

#include <mutex>

#include "platform/png_codec.h"

namespace zarvel {

class FakePngCodec : public PngCodec {
 public:
  FakePngCodec() = default;
  explicit FakePngCodec(PngCodec& inner) : inner_(&inner) {}

  std::mutex mu;
  // The next `encodes_failing` encodes (and decodes) fail with "fake encode failure".
  int encodes_failing = 0;
  int decodes_failing = 0;
  int encode_calls = 0;
  int decode_calls = 0;

  Result<RgbaImage> decode_rgba(std::span<const uint8_t> png, uint64_t memory_limit = kPngDecodeMemoryLimit) override;
  Result<std::vector<uint8_t>> encode_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                           PngCompression compression) override;

 private:
  PngCodec* inner_ = nullptr;
};

}  // namespace zarvel
