#include "platform/registry.h"

#include <algorithm>

namespace zarvel {

std::string registry_fold_case(std::string text) {
  // ASCII only: bytes of UTF-8 sequences must pass through unchanged.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
  return text;
}

}  // namespace zarvel
