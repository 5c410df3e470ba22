#include "platform/registry.h"

#include "platform/text_case.h"

namespace zarvel {

// ASCII only: bytes of UTF-8 sequences must pass through unchanged.
std::string registry_fold_case(std::string text) { return ascii_lower(text); }

}  // namespace zarvel
