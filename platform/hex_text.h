// Bytes as lower-case hexadecimal text, two digits a byte ("00ff10"): the
// form of digests and of binary values in stored text.
//
// Pure function: safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zarvel {

std::string hex_lower(std::span<const uint8_t> bytes);

}  // namespace zarvel
