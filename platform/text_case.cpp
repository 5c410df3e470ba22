/*
 * Changes and compares letter case, in full Unicode through ICU or for A to Z alone, and cuts the
 * last part off paths. The Unicode functions pass their input through utf8_lossy first, while the
 * ASCII ones go byte by byte.
 */
#include "platform/text_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/utf8.h"

namespace zarvel {

std::string unicode_lower(std::string_view text) {
  std::string valid = utf8_lossy(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(valid);
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string unicode_upper_first(std::string_view text) {
  std::string valid = utf8_lossy(text);
  if (valid.empty()) return valid;
  int32_t end = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(valid.data()), end, static_cast<int32_t>(valid.size()), c);
  icu::UnicodeString first = icu::UnicodeString::fromUTF8(valid.substr(0, static_cast<size_t>(end)));
  // Done on a string because the upper case can be longer: "ß" becomes "SS".
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  return out + valid.substr(static_cast<size_t>(end));
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  // The length test comes first, as the subtraction would wrap for a longer suffix.
  return text.size() >= suffix.size() && equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string_view after_last_path_separator(std::string_view path) {
  // Without a separator cut reaches 0 and the whole path is returned; after a trailing one the
  // result is empty.
  size_t cut = path.size();
  while (cut > 0 && !is_path_separator(path[cut - 1])) --cut;
  return path.substr(cut);
}

}  // namespace zarvel
