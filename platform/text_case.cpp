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
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  return out + valid.substr(static_cast<size_t>(end));
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace zarvel
