#include "platform/utf8.h"

#include <cstdint>

namespace zarvel {
namespace {

// Length of the valid sequence at `i`, or 0 when the bytes there are invalid;
// `*maximal` receives how many bytes form the maximal invalid subpart.
size_t valid_sequence_length(std::string_view s, size_t i, size_t* maximal) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  *maximal = 1;
  if (c < 0x80) return 1;
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    uint8_t t = b(i + k);
    bool ok = k == 1 ? (t >= lo && t <= hi) : (t >= 0x80 && t <= 0xBF);
    if (!ok) return 0;
    *maximal = k + 1;
  }
  return need + 1;
}

bool is_white_space(char32_t c) {
  // Unicode's White_Space property (stable since 6.3).
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

char32_t decode_at(std::string_view s, size_t i, size_t len) {
  auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<uint8_t>(s[k])); };
  switch (len) {
    case 1: return b(i);
    case 2: return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
    case 3: return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    default:
      return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
             (b(i + 3) & 0x3F);
  }
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  size_t i = 0, maximal = 0;
  while (i < s.size()) {
    size_t n = valid_sequence_length(s, i, &maximal);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0, maximal = 0;
  while (i < s.size()) {
    // Runs of ASCII are copied whole: most text from outside is mostly ASCII.
    size_t ascii_end = i;
    while (ascii_end < s.size() && static_cast<uint8_t>(s[ascii_end]) < 0x80) ++ascii_end;
    if (ascii_end > i) {
      out.append(s.substr(i, ascii_end - i));
      i = ascii_end;
      continue;
    }
    size_t n = valid_sequence_length(s, i, &maximal);
    if (n == 0) {
      // `maximal` counts the lead byte and the continuation bytes that were
      // still acceptable; the byte that broke the sequence starts anew.
      out.append("\xEF\xBF\xBD");
      i += maximal;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string into_valid_utf8(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  return utf8_lossy(bytes);
}

std::string_view trim_unicode_white_space(std::string_view text) {
  size_t begin = 0, maximal = 0;
  while (begin < text.size()) {
    size_t n = valid_sequence_length(text, begin, &maximal);
    if (n == 0 || !is_white_space(decode_at(text, begin, n))) break;
    begin += n;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    size_t n = valid_sequence_length(text, start, &maximal);
    if (n != end - start || !is_white_space(decode_at(text, start, n))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace zarvel
