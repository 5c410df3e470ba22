// Unicode case mapping for names shown to the user and for matching that
// ignores case: full mappings (one character may become several), with the
// root locale so the result never depends on the machine's language.
//
// Free functions: safe from any thread. Invalid UTF-8 is replaced by U+FFFD
// first.
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

std::string unicode_lower(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string unicode_upper_first(std::string_view text);

// For protocol words (schemes, header values): only A-Z and a-z pair up.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace zarvel
