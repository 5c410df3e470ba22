/*
 * Reads version text into its parts and writes it back, unpacks packed files on request, and puts
 * the program's fixed configuration together. build_application_config ties these together: it
 * parses app_version_text, wraps the packed front-end files in an AssetTable and takes the icon
 * out of a second, short-lived table. A table keeps its entries compressed, so each successful
 * lookup decompresses into a fresh string. Malformed version text comes back as an Error, and a
 * file that can't be served as an empty optional.
 */
#include "config/application_config.h"

#include <brotli/decode.h>

#include <charconv>

#include "config/packed_assets.h"
#include "platform/mime_types.h"

namespace zarvel {
namespace {

// Empty text is not a number, so "1..0" fails in parse_number with an empty minor part.
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Result<uint64_t> parse_number(std::string_view s, const char* what) {
  if (!is_digits(s)) return Error{std::string("invalid ") + what + " version number"};
  // A lone "0" passes, "01" does not.
  if (s.size() > 1 && s[0] == '0') return Error{std::string("leading zero in ") + what + " version number"};
  uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Only digits get this far, so what fails here is overflow: 18446744073709551615 still fits, one
  // more does not.
  if (ec != std::errc() || ptr != s.data() + s.size()) {
    return Error{std::string(what) + " version number is too large"};
  }
  return v;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones in a pre-release
// carry no leading zero.
Status check_identifiers(std::string_view part, bool numeric_rule, const char* what) {
  size_t start = 0;
  for (;;) {
    size_t dot = part.find('.', start);
    std::string_view id = part.substr(start, dot == std::string_view::npos ? part.npos : dot - start);
    if (id.empty()) return Error{std::string("empty identifier in ") + what};
    for (char c : id) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return Error{std::string("invalid character in ") + what};
    }
    // Only all-digit identifiers fall under the rule: "0" and "01a" pass, "01" does not.
    if (numeric_rule && is_digits(id) && id.size() > 1 && id[0] == '0') {
      return Error{std::string("leading zero in ") + what};
    }
    if (dot == std::string_view::npos) return Status::Ok();
    // After a trailing dot, start equals the part's size; substr then yields an empty identifier,
    // which the next round refuses.
    start = dot + 1;
  }
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion v;
  std::string_view core = text;
  // The build part is cut off first, because it may hold hyphens: in "1.0.0+a-b" the dash must not
  // start a pre-release. A second '+' stays in the build text and fails the character check.
  size_t plus = core.find('+');
  if (plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    Status s = check_identifiers(v.build, false, "build metadata");
    if (!s.ok()) return Error{s.error()};
  }
  // The first dash splits; later ones belong to the pre-release, so "1.0.0-x-y" gives "x-y".
  size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    v.pre_release = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    Status s = check_identifiers(v.pre_release, true, "pre-release");
    if (!s.ok()) return Error{s.error()};
  }
  size_t d1 = core.find('.');
  // With no first dot, d2 becomes npos too, so one test below covers both. For "2.13.4", d1 is 1
  // and d2 is 4, and the minor number is the two characters from index 2.
  size_t d2 = d1 == std::string_view::npos ? d1 : core.find('.', d1 + 1);
  if (d2 == std::string_view::npos || core.find('.', d2 + 1) != std::string_view::npos) {
    return Error{"a version needs three dot-separated numbers"};
  }
  Result<uint64_t> major = parse_number(core.substr(0, d1), "major");
  if (!major.ok()) return Error{major.error()};
  Result<uint64_t> minor = parse_number(core.substr(d1 + 1, d2 - d1 - 1), "minor");
  if (!minor.ok()) return Error{minor.error()};
  Result<uint64_t> patch = parse_number(core.substr(d2 + 1), "patch");
  if (!patch.ok()) return Error{patch.error()};
  v.major = major.value();
  v.minor = minor.value();
  v.patch = patch.value();
  return v;
}

std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // An empty field means the part was absent. Parsing refuses a bare "-" or "+", so parsed text
  // comes back unchanged.
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::optional<ServedAsset> AssetTable::lookup(std::string_view path) const {
  for (const PackedAsset& e : entries_) {
    if (e.path != path) continue;
    std::string bytes(e.original_size, '\0');
    // Goes in as the room in the buffer and comes out as the number of bytes written. Data that
    // unpacks to more than original_size fails in the decoder; data that unpacks to less is caught
    // by the size comparison.
    size_t size = bytes.size();
    if (BrotliDecoderDecompress(e.compressed_size, e.compressed, &size,
                                reinterpret_cast<uint8_t*>(bytes.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != e.original_size) {
      // A caller can't tell a damaged entry from an unknown path.
      return std::nullopt;
    }
    return ServedAsset{std::move(bytes), content_type_for(path)};
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view path) {
  size_t slash = path.find_last_of('/');
  // Only the last path segment is searched for a dot, so "/dir.js/file" has no extension and gets
  // the fallback type.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  std::optional<std::string_view> type;
  if (dot != std::string_view::npos) type = mime_type_for_extension(name.substr(dot + 1));
  return std::string(type.value_or("application/octet-stream"));
}

ApplicationConfig build_application_config() {
  ApplicationConfig c;
  c.product_name = "zarvel notch";
  // The version text has to parse: value() is taken without asking ok() first.
  c.version = SemanticVersion::parse(app_version_text()).value();
  c.identifier = "com.zarvel.vurev";
  c.package_name = "zarvel-notch";
  c.author = "zarvel";
  c.description = "A pill-shaped island at the top of the screen with the clock, media and quick tools";
  c.windows.push_back(WindowDefinition{});
  c.with_global_api_object = true;
  // The page can start programs through the host and shows text from other
  // programs: it may run only its own scripts, and it reaches the web only
  // through http_get, so its own connections may go nowhere but its origin.
  // (The preview's markup carries the policy without connect-src: there the
  // page fetches for itself.)
  c.content_security_policy = "script-src 'self'; object-src 'none'; base-uri 'none'; connect-src 'self'";
  // The entries only point at their paths and compressed bytes, so the packed data must outlive
  // every copy of the configuration.
  c.assets = AssetTable(packed_front_end_assets());
  // The window icon: the largest square artwork that is packed.
  AssetTable icons(packed_icon_assets());
  // The bytes are the lookup's own copy and outlive the local table. If the lookup gives nothing,
  // the field stays empty, which means no icon.
  if (std::optional<ServedAsset> png = icons.lookup("/128x128.png")) c.window_icon_png = std::move(png->bytes);
  return c;
}

}  // namespace zarvel
