/*
 * Encodes bytes as Base64 and data URLs, names an image kind from its leading bytes, and replaces
 * %NAME% parts of a text. Sniffing tries the fixed signatures first, then the header check for BMP
 * and the text check for SVG, and the first match wins. Expansion asks a lookup function passed
 * in, so it does not depend on where values come from.
 */
#include "core/imaging.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/utf8.h"

namespace zarvel {

std::string base64_encode(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three bytes, four characters each: 100 bytes give 102 / 3 * 4 =
  // 136.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits: "f" (0x66) gives the indexes 25 and 32, hence "Zg" and
    // two padding signs.
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string data_url(std::string_view mime, std::span<const uint8_t> bytes) {
  std::string out = "data:";
  out.append(mime);
  out.append(";base64,");
  out.append(base64_encode(bytes));
  return out;
}

namespace {

bool starts_with(std::span<const uint8_t> b, std::string_view magic) {
  if (b.size() < magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (b[i] != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

// "BM" alone starts many texts: the info header's size must also be one of
// the kinds that exist, from the 12-byte core header to the 124-byte one.
bool is_bmp(std::span<const uint8_t> b) {
  // 26 is the 14-byte file header plus the smallest info header of 12; it also keeps the four-byte
  // read at offset 14 in bounds.
  if (b.size() < 26 || !starts_with(b, "BM")) return false;
  const uint32_t info_size = read_le32(b, 14);
  for (uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    if (info_size == known) return true;
  }
  return false;
}

// SVG is text: after an optional byte-order mark and blanks it opens with
// its root element, or with the XML declaration, a comment or a doctype that
// lead to it within the first kilobyte.
bool is_svg(std::span<const uint8_t> b) {
  std::string_view text(reinterpret_cast<const char*>(b.data()), std::min<size_t>(b.size(), 1024));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // With only blanks left the search gives npos, and the minimum then removes the whole text
  // instead of running past its end.
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t\r\n")));
  // The character after "<svg" must end the tag name, so "<svgx>" is refused, and so is a text
  // that stops right after "<svg".
  auto root_at = [&](size_t at) {
    return at != std::string_view::npos && at + 4 < text.size() &&
           std::string_view(" \t\r\n>").find(text[at + 4]) != std::string_view::npos;
  };
  if (text.starts_with("<svg")) return root_at(0);
  if (!text.starts_with("<?xml") && !text.starts_with("<!--") && !text.starts_with("<!DOCTYPE svg")) return false;
  return root_at(text.find("<svg"));
}

}  // namespace

std::optional<std::string> sniff_image_mime(std::span<const uint8_t> b) {
  if (starts_with(b, "\x89PNG")) return "image/png";
  if (starts_with(b, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with(b, "GIF8")) return "image/gif";
  // 13 bytes, not 12: a bare RIFF/WEBP header without any payload is refused.
  if (b.size() >= 13 && starts_with(b, "RIFF") && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P') {
    return "image/webp";
  }
  if (is_bmp(b)) return "image/bmp";
  if (is_svg(b)) return "image/svg+xml";
  return std::nullopt;
}

EnvLookup environment_of(Os& os) {
  // Captures `os` by reference, so it must outlive the returned function.
  return [&os](const std::string& name) { return os.env(name); };
}

std::string expand_env_vars(std::string_view text, const EnvLookup& env) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find('%', pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, open - pos));
    size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      return out;
    }
    std::string name(text.substr(open + 1, close - open - 1));
    // Calling an empty std::function throws, so `env` is tested first; the empty name in "%%" is
    // not looked up.
    const std::optional<std::string> value = name.empty() || !env ? std::nullopt : env(name);
    if (value && is_valid_utf8(*value)) {
      out.append(*value);
    } else {
      out.append("%").append(name).append("%");
    }
    // Both percent signs are used up even when the name is unknown: in "%UNSET%A%" the rest, "A%",
    // has no opening sign left and is copied as it is.
    pos = close + 1;
  }
}

}  // namespace zarvel
