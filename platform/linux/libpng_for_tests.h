// The real PNG codec for tests that need true PNG bytes (round trips, the
// clipboard watcher's history). One per test binary; safe from any thread.
#pragma once

#include "platform/linux/linux_platform.h"

namespace zarvel {

inline PngCodec& libpng_for_tests() {
  static const std::unique_ptr<PngCodec> codec = make_libpng_codec();
  return *codec;
}

}  // namespace zarvel
