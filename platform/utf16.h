// UTF-16LE byte strings, as the registry stores text, to and from UTF-8.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// Decodes UTF-16LE code units; an unpaired surrogate becomes U+FFFD and a
// trailing odd byte is ignored.
std::string utf16le_to_utf8(const std::vector<uint8_t>& bytes);

// Encodes UTF-8 text as UTF-16LE without a terminator; invalid UTF-8 bytes
// become U+FFFD.
std::vector<uint8_t> utf8_to_utf16le(std::string_view text);

}  // namespace zarvel
