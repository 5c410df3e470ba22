// UTF-8 checks and lossy conversion for text that comes from outside the
// program (clipboard, web responses, file names).
//
// Free functions: safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

bool is_valid_utf8(std::string_view bytes);

// Every maximal invalid sequence becomes U+FFFD (the WHATWG / Unicode
// "substitution of maximal subparts" rule).
std::string utf8_lossy(std::string_view bytes);

// The same for text the caller gives up: valid text comes back as it is,
// without a copy (a large web response is then held once, not twice).
std::string into_valid_utf8(std::string bytes);

// Trims Unicode White_Space from both ends of valid UTF-8.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace zarvel
