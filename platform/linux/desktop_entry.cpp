/*
 * Turns the text of a desktop entry into a DesktopEntry, then answers from it whether a menu lists
 * the app and which arguments start it. Exec is decoded in two passes that must stay in this
 * order: parse_desktop_entry() undoes the escapes of string values, and exec_arguments() later has
 * exec_words() undo the quoting before it expands field codes. split_arguments() stands apart,
 * with shell-like quoting rules and no field codes.
 */
#include "platform/linux/desktop_entry.h"

#include <algorithm>
#include <sstream>

namespace zarvel {
namespace {

// The escapes every string value may carry (\s \n \t \r \\).
std::string unescape_value(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char c = v[++i];
    switch (c) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, so \" in an Exec value reaches exec_words() intact
      // and is undone there.
      default: out += '\\'; out += c;
    }
  }
  return out;
}

std::vector<std::string> split_list(const std::string& v) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(v);
  while (std::getline(in, item, ';')) {
    // Lists usually end in ';', and empty items are dropped: "GNOME;XFCE;" gives two names.
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

bool intersects(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& x) { return std::count(b.begin(), b.end(), x) > 0; });
}

// Splits the Exec value into words, keeping quoted words apart: a field
// code inside quotes is literal text, not a code.
struct ExecWord {
  std::string text;
  bool quoted = false;
};

std::optional<std::vector<ExecWord>> exec_words(std::string_view line) {
  std::vector<ExecWord> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    ExecWord w;
    // A quote opens a quoted word only at the word's start; "" gives an empty word, which is kept.
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it is, so \" doesn't close the word.
        if (c == '\\' && i < line.size()) c = line[i++];
        w.text += c;
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w.text += line[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace

// The result points into the caller's text and is valid only as long as that is. A carriage return
// goes from the end only, where getline leaves it in files with CRLF line ends.
std::string_view trim_key_file_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text) {
  DesktopEntry e;
  bool in_group = false, seen_group = false;
  std::istringstream in{std::string(text)};
  std::string raw;
  while (std::getline(in, raw)) {
    std::string_view line = trim_key_file_blanks(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header switches reading off again, so the Name and Exec of a "[Desktop
      // Action new]" group don't overwrite the entry's own.
      in_group = line == "[Desktop Entry]";
      seen_group = seen_group || in_group;
      continue;
    }
    if (!in_group) continue;
    // Only the first '=' separates: "Exec=app --a=b" has the value "app --a=b".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim_key_file_blanks(line.substr(0, eq));
    // Blanks are trimmed before unescaping, so a leading or trailing space written as \s survives.
    std::string value = unescape_value(trim_key_file_blanks(line.substr(eq + 1)));
    // Keys must match exactly, so the translated "Name[de]" is ignored. A repeated key overwrites
    // the earlier value, and a flag counts only when spelled "true", or "false" for the autostart
    // key.
    if (key == "Type") e.type = value;
    else if (key == "Name") e.name = value;
    else if (key == "Exec") e.exec = value;
    else if (key == "TryExec") e.try_exec = value;
    else if (key == "Icon") e.icon = value;
    else if (key == "URL") e.url = value;
    else if (key == "NoDisplay") e.no_display = value == "true";
    else if (key == "Hidden") e.hidden = value == "true";
    else if (key == "Terminal") e.terminal = value == "true";
    else if (key == "Categories") e.categories = split_list(value);
    else if (key == "X-GNOME-Autostart-enabled") e.autostart_disabled = value == "false";
    else if (key == "OnlyShowIn") e.only_show_in = split_list(value);
    else if (key == "NotShowIn") e.not_show_in = split_list(value);
  }
  if (!seen_group) return std::nullopt;
  return e;
}

bool shown_in_menu(const DesktopEntry& entry, const std::vector<std::string>& current, bool try_exec_found) {
  if (entry.type != "Application" || entry.no_display || entry.hidden) return false;
  // An empty OnlyShowIn sets no limit, while otherwise one shared name is enough. NotShowIn is
  // tested afterwards and wins when a desktop is in both lists.
  if (!entry.only_show_in.empty() && !intersects(entry.only_show_in, current)) return false;
  if (intersects(entry.not_show_in, current)) return false;
  return entry.try_exec.empty() || try_exec_found;
}

std::optional<std::vector<std::string>> exec_arguments(const DesktopEntry& entry, const std::string& entry_path) {
  auto words = exec_words(entry.exec);
  if (!words || words->empty()) return std::nullopt;
  std::vector<std::string> args;
  for (const ExecWord& w : *words) {
    if (w.quoted) {
      // No field codes inside quotes, but a literal percent is still "%%".
      std::string out;
      for (size_t i = 0; i < w.text.size(); ++i) {
        // Of "%%" the first percent is copied and the second skipped; "%f" in quotes stays as it
        // is.
        out += w.text[i];
        if (w.text[i] == '%' && i + 1 < w.text.size() && w.text[i + 1] == '%') ++i;
      }
      args.push_back(out);
      continue;
    }
    // As a whole word %i becomes two arguments, or none without an icon; inside a longer word it
    // falls to the default case below and vanishes.
    if (w.text == "%i") {
      if (!entry.icon.empty()) {
        args.push_back("--icon");
        args.push_back(entry.icon);
      }
      continue;
    }
    std::string out;
    bool had_file_code = false;
    for (size_t i = 0; i < w.text.size(); ++i) {
      // A percent at the end of the word starts no code and is kept.
      if (w.text[i] != '%' || i + 1 == w.text.size()) {
        out += w.text[i];
        continue;
      }
      char code = w.text[++i];
      switch (code) {
        case '%': out += '%'; break;
        case 'c': out += entry.name; break;
        case 'k': out += entry_path; break;
        default: had_file_code = true;  // %f %F %u %U and the deprecated codes
      }
    }
    // A word that was nothing but file codes leaves no argument: "gedit %U" gives just "gedit".
    // "--file=%f" stays as "--file=", and a %c with an empty name stays as an empty argument.
    if (out.empty() && had_file_code) continue;
    args.push_back(out);
  }
  // The first argument is the program to start, so a line such as "%U", which leaves none, gives
  // nothing.
  if (args.empty() || args.front().empty()) return std::nullopt;
  return args;
}

std::optional<std::vector<std::string>> split_arguments(std::string_view text) {
  std::vector<std::string> args;
  std::string word;
  // Tells an empty quoted argument from no argument: '' sets in_word though word stays empty, so
  // it is still pushed.
  bool in_word = false;
  // The quote character now open, or 0 outside quotes. Closing one doesn't end the word, so
  // 'it''s' joins into its.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
    } else if (quote == '"') {
      // Within double quotes a backslash escapes only the quote, backslash, dollar and backtick;
      // before anything else it is kept.
      if (c == '"') quote = 0;
      else if (c == '\\' && i + 1 < text.size() && std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos)
        word += text[++i];
      else word += c;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) args.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      if (c == '\'' || c == '"') quote = c;
      else if (c == '\\' && i + 1 < text.size()) word += text[++i];
      else word += c;
    }
  }
  if (quote) return std::nullopt;
  if (in_word) args.push_back(std::move(word));
  return args;
}

}  // namespace zarvel
