// Case mapping and the path-separator test shared by the program's text
// rules.
//
// Unicode mapping is for names shown to the user and for matching that
// ignores case: full mappings (one character may become several), with the
// root locale so the result never depends on the machine's language; invalid
// UTF-8 is replaced by U+FFFD first. ASCII mapping is for protocol words,
// file extensions and stored keys: only A-Z and a-z pair up, every other byte
// (UTF-8 sequences included) passes through unchanged.
//
// Free functions: safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

std::string unicode_lower(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string unicode_upper_first(std::string_view text);

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);

// Paths are split at both "/" and "\\": names come from Linux and from
// Windows-style shortcuts and app ids alike.
bool is_path_separator(char c);
// The text after the last separator; the whole text when it has none.
std::string_view after_last_path_separator(std::string_view path);

}  // namespace zarvel
