#include "platform/linux/autostart_desktop_entry.h"

#include "platform/utf16.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

bool is_string_type(uint32_t type) {
  return type == static_cast<uint32_t>(RegistryType::kSz) ||
         type == static_cast<uint32_t>(RegistryType::kExpandSz);
}

// Characters after which the Desktop Entry rules require quoting.
bool needs_quotes(const std::string& arg) {
  if (arg.empty()) return true;
  for (char c : arg) {
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=").find(c) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> split_run_command(const std::string& command) {
  std::vector<std::string> args;
  std::string current;
  bool in_quotes = false;
  bool have = false;
  size_t backslashes = 0;
  for (char c : command) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // 2n backslashes before a quote are n backslashes and the quote
      // toggles; 2n + 1 are n backslashes and a literal quote.
      current.append(backslashes / 2, '\\');
      bool literal = backslashes % 2 == 1;
      backslashes = 0;
      have = true;
      if (literal) {
        current += '"';
      } else {
        in_quotes = !in_quotes;
      }
      continue;
    }
    if (backslashes > 0) {
      current.append(backslashes, '\\');
      backslashes = 0;
      have = true;
    }
    if ((c == ' ' || c == '\t') && !in_quotes) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (backslashes > 0) {
    current.append(backslashes, '\\');
    have = true;
  }
  if (have) args.push_back(current);
  return args;
}

std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args) {
  if (args.empty() || args.front().empty()) return std::nullopt;  // no program to start
  std::string exec;
  for (const std::string& arg : args) {
    std::string quoted;
    for (unsigned char c : arg) {
      if (c < 0x20 || c == 0x7F) return std::nullopt;
    }
    if (needs_quotes(arg)) {
      quoted += '"';
      for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
      }
      quoted += '"';
    } else {
      quoted = arg;
    }
    if (!exec.empty()) exec += ' ';
    // The field codes' escape, then the general string escape of the file
    // format (a backslash is itself escaped).
    for (char c : quoted) {
      if (c == '%') {
        exec += "%%";
      } else if (c == '\\') {
        exec += "\\\\";
      } else {
        exec += c;
      }
    }
  }
  return exec;
}

Result<std::optional<std::string>> autostart_desktop_entry(const std::optional<RegistryValue>& run,
                                                           const std::optional<RegistryValue>& approved) {
  if (!run || !is_string_type(run->type)) return std::optional<std::string>();
  if (approved && !approved->data.empty() && approved->data[0] % 2 == 1) return std::optional<std::string>();
  std::string command = utf16le_to_utf8(run->data);
  while (!command.empty() && command.back() == '\0') command.pop_back();
  if (trim_unicode_white_space(command).empty()) return std::optional<std::string>();
  std::optional<std::string> exec = desktop_exec_value(split_run_command(command));
  if (!exec) return Error{kAutostartCommandNotWritable};
  return std::optional<std::string>("[Desktop Entry]\n"
         "Type=Application\n"
         "Name=zarvel notch\n"
         "Exec=" +
         *exec +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n");
}

}  // namespace zarvel
