/*
 * Rewrites the `--font` and `--font-text` declarations of stylesheet text and serves the result in
 * place of the packed sheets. `trim_font_stacks` finds each declaration and hands its value to
 * `trimmed_stack`, which splits it at commas, has `family_of` read the entries and keeps keywords
 * and the families `can_draw` accepts. `serve_with_machine_font_stacks` runs this on a separate
 * thread and passes the changed sheets to the serving side through a shared future. An entry the
 * parser cannot read leaves its whole stack as written.
 */
#include "host/font_stacks.h"

#include <cctype>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/thread_start.h"
#include "platform/text_case.h"

namespace zarvel {
namespace {

constexpr std::string_view kStackProperties[] = {"--font", "--font-text"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Names the web view resolves itself, never through a family lookup that
// could fail: generic families, the system font keywords, vendor keywords
// such as -apple-system, and the CSS-wide keywords.
bool is_keyword(const std::string& lower) {
  static const char* const kKeywords[] = {
      "serif",   "sans-serif", "monospace", "cursive", "fantasy",  "system-ui", "ui-serif", "ui-sans-serif",
      "ui-monospace", "ui-rounded", "emoji", "math", "fangsong", "inherit", "initial", "unset", "revert",
      "revert-layer", "default"};
  // A leading hyphen is enough, so a vendor name that is not in the table stays without a lookup.
  // The table is in lower case, and callers must lower the name first.
  if (!lower.empty() && lower[0] == '-') return true;
  for (const char* k : kKeywords) {
    if (lower == k) return true;
  }
  return false;
}

// The family one entry of a stack names, or nothing when the entry is
// more than a quoted string or a run of plain words.
std::optional<std::string> family_of(std::string_view entry) {
  if (entry.size() >= 2 && (entry.front() == '"' || entry.front() == '\'') && entry.back() == entry.front()) {
    std::string_view inner = entry.substr(1, entry.size() - 2);
    if (inner.find_first_of("\\\"'") != std::string_view::npos) return std::nullopt;
    return std::string(inner);
  }
  std::string family;
  bool gap = false;
  for (char c : entry) {
    // Bytes from 0x80 up let UTF-8 names through; the cast matters where char is signed. A
    // parenthesis or a backslash is no word character, so `var(--x)` gives nothing.
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || static_cast<unsigned char>(c) >= 0x80;
    if (is_space(c)) {
      gap = true;
    } else if (!word) {
      return std::nullopt;
    } else {
      // A run of spaces becomes one, and only between words: `Segoe   UI` gives `Segoe UI`, the
      // form passed to `can_draw`.
      if (gap && !family.empty()) family += ' ';
      gap = false;
      family += c;
    }
  }
  if (family.empty()) return std::nullopt;
  return family;
}

// One stack's value cut to the families kept, or nothing to leave it as it is.
std::optional<std::string> trimmed_stack(std::string_view value,
                                         const std::function<bool(const std::string&)>& can_draw) {
  std::vector<std::string_view> entries;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    // A comma is supplied past the end to close the last entry: `Inter, serif` has 12 bytes and
    // yields its entries at i = 5 and i = 12.
    char c = i < value.size() ? value[i] : ',';
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      entries.push_back(trim(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (quote) return std::nullopt;
  std::string kept;
  bool dropped = false;
  for (std::string_view entry : entries) {
    std::optional<std::string> family = family_of(entry);
    if (!family) return std::nullopt;
    // Keywords are single words, so a name with a space goes to `can_draw` even if it starts with
    // a hyphen.
    bool keep = (family->find(' ') == std::string::npos && is_keyword(ascii_lower(*family))) || can_draw(*family);
    if (!keep) {
      dropped = true;
      continue;
    }
    if (!kept.empty()) kept += ", ";
    kept += entry;
  }
  // With nothing dropped, the original spacing must survive, which the rebuilt list would replace
  // with ", ". With nothing kept, the declaration would lose its value.
  if (!dropped || kept.empty()) return std::nullopt;
  return kept;
}

bool is_stack_property(std::string_view name) {
  for (std::string_view p : kStackProperties) {
    if (name == p) return true;
  }
  return false;
}

}  // namespace

std::string trim_font_stacks(std::string_view css, const std::function<bool(const std::string&)>& can_draw) {
  std::string out;
  out.reserve(css.size());
  size_t copied = 0;
  for (size_t at = css.find("--"); at != std::string_view::npos; at = css.find("--", at + 2)) {
    // A declaration starts a block, or follows another one or a comment.
    size_t before = at;
    while (before > 0 && is_space(css[before - 1])) --before;
    char prev = before > 0 ? css[before - 1] : '{';
    bool after_comment = prev == '/' && before > 1 && css[before - 2] == '*';
    // Skips uses such as `var(--font)`, where the character before the name is a parenthesis.
    if (prev != '{' && prev != ';' && !after_comment) continue;
    size_t name_end = at + 2;
    while (name_end < css.size() && (std::isalnum(static_cast<unsigned char>(css[name_end])) || css[name_end] == '-' ||
                                     css[name_end] == '_')) {
      ++name_end;
    }
    size_t colon = name_end;
    while (colon < css.size() && is_space(css[colon])) ++colon;
    // The full name is compared, so `--font-size` is not taken for `--font`.
    if (colon >= css.size() || css[colon] != ':' || !is_stack_property(css.substr(at, name_end - at))) continue;
    size_t value_start = colon + 1;
    while (value_start < css.size() && is_space(css[value_start])) ++value_start;
    // A semicolon inside quotes also ends the value here; the quote is then left open and
    // `trimmed_stack` refuses the stack.
    size_t value_end = css.find_first_of(";}", value_start);
    if (value_end == std::string_view::npos) break;
    std::string_view value = trim(css.substr(value_start, value_end - value_start));
    std::optional<std::string> kept = trimmed_stack(value, can_draw);
    if (!kept) continue;
    out.append(css.substr(copied, value_start - copied));
    out += *kept;
    // `copied` is the first byte of `css` not yet in `out`. The value was trimmed, so spaces
    // before its terminator are carried over by the next append.
    copied = value_start + value.size();
    at = value_end;
  }
  out.append(css.substr(copied));
  return out;
}

AssetSource serve_with_machine_font_stacks(const AssetTable& assets, FontFamilies& fonts, AssetSource serve) {
  using Stylesheets = std::map<std::string, std::string, std::less<>>;
  std::vector<std::pair<std::string, std::string>> sheets;
  for (const PackedAsset& entry : assets.entries()) {
    if (entry.path.size() < 4 || entry.path.compare(entry.path.size() - 4, 4, ".css") != 0) continue;
    if (std::optional<ServedAsset> sheet = assets.lookup(entry.path)) {
      sheets.emplace_back(std::string(entry.path), std::move(sheet->bytes));
    }
  }
  // A lookup that fails ends the thread without a value: the promise is
  // then broken and every stylesheet goes out as written.
  auto result = std::make_shared<std::promise<Stylesheets>>();
  std::shared_future<Stylesheets> trimmed = result->get_future().share();
  // `fonts` is held by reference and must outlive the thread; the sheets are moved in, so the
  // thread does not touch `assets`.
  Status started = start_guarded_thread([result, sheets = std::move(sheets), &fonts]() mutable {
    Stylesheets out;
    auto can_draw = [&fonts](const std::string& family) { return fonts.can_draw(family); };
    for (const auto& [path, css] : sheets) {
      std::string cut = trim_font_stacks(css, can_draw);
      if (cut != css) out.emplace(path, std::move(cut));
    }
    result->set_value(std::move(out));
    result.reset();
  });
  if (!started.ok()) return serve;
  return [trimmed, serve = std::move(serve)](std::string_view path) {
    AssetResponse response = serve(path);
    if (response.status != 200) return response;
    try {
      // Blocks until the thread has set the map or the promise is broken, which throws here. A
      // shared future can be read on every request, a plain one only once.
      const Stylesheets& sheets = trimmed.get();
      auto it = sheets.find(path);
      if (it != sheets.end()) response.body = it->second;
    } catch (const std::exception&) {
      // The lookups failed: the stylesheet goes out as written.
    }
    return response;
  };
}

}  // namespace zarvel
