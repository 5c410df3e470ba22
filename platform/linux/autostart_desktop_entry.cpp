/*
 * Turns a run command into the text of a desktop entry and back, and keeps that text in one file.
 * Writing goes from the command through split_run_command to arguments, then through
 * desktop_exec_value to the Exec line; reading parses the text, takes its arguments and joins them
 * into a command again. The store puts these steps around the file: a missing file reads as no
 * entry, and a command that can't be written is refused before the file is touched.
 */
#include "platform/linux/autostart_desktop_entry.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/linux/atomic_file.h"
#include "platform/linux/desktop_entry.h"

namespace zarvel {
namespace {

// Characters after which the Desktop Entry rules require quoting.
bool needs_quotes(const std::string& arg) {
  // Without quotes an empty argument would vanish between the blanks.
  if (arg.empty()) return true;
  for (char c : arg) {
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// Collects the words of a command line; a pair of quotes alone is a word too.
class Words {
 public:
  void add(char c) {
    current_ += c;
    started_ = true;
  }
  void start() { started_ = true; }
  void end() {
    if (started_) words_.push_back(current_);
    current_.clear();
    started_ = false;
  }
  // Ends the last word, which has no blank after it, and moves the list out, so it is called once
  // and last.
  std::vector<std::string> finish() {
    end();
    return std::move(words_);
  }

 private:
  std::vector<std::string> words_;
  std::string current_;
  // Tells an empty word from no word: a pair of quotes sets it without adding a character, so
  // end() still pushes an empty string, while a run of blanks pushes nothing.
  bool started_ = false;
};

}  // namespace

// Backslashes are held back as a count until the next character shows whether they stand before a
// quote; before anything else they are kept as they are, so C:\a has its one backslash afterwards
// too. An unclosed quote is no error: the rest of the command, blanks included, joins the last
// word.
std::vector<std::string> split_run_command(const std::string& command) {
  Words words;
  bool in_quotes = false;
  size_t backslashes = 0;
  auto add_backslashes = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) words.add('\\');
  };
  for (char c : command) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // 2n backslashes before a quote are n backslashes and the quote
      // toggles; 2n + 1 are n backslashes and a literal quote.
      add_backslashes(backslashes / 2);
      bool literal = backslashes % 2 == 1;
      backslashes = 0;
      if (literal) {
        words.add('"');
      } else {
        in_quotes = !in_quotes;
        words.start();
      }
      continue;
    }
    add_backslashes(backslashes);
    backslashes = 0;
    if ((c == ' ' || c == '\t') && !in_quotes) {
      words.end();
    } else {
      words.add(c);
    }
  }
  add_backslashes(backslashes);
  return words.finish();
}

// Two escapes are laid one over the other, in the reverse of the order in which a reader undoes
// them. For /tmp/$x the quoting gives "/tmp/\$x", and the string escape then doubles the backslash
// to "/tmp/\\$x". A percent sign is doubled whether or not its argument is quoted.
std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args) {
  if (args.empty() || args.front().empty()) return std::nullopt;  // no program to start
  std::string exec;
  for (const std::string& arg : args) {
    std::string quoted;
    // Taken as unsigned, since the bytes of UTF-8 text from 0x80 up would be negative in a signed
    // char and count as control characters.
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

std::string join_run_command(const std::vector<std::string>& args) {
  std::string command;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) command += ' ';
    command += i == 0 ? quote_run_argument(args[i]) : args[i];
  }
  return command;
}

std::optional<std::string> autostart_desktop_entry(const AutostartEntry& entry) {
  std::optional<std::string> exec = desktop_exec_value(split_run_command(entry.command));
  if (!exec) return std::nullopt;
  std::string text = "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=zarvel notch\n"
                     "Exec=" + *exec + "\n"
                     "Terminal=false\n";
  // A switched-off entry carries both keys; read_autostart_desktop_entry takes either one as off.
  text += entry.enabled ? "X-GNOME-Autostart-enabled=true\n" : "Hidden=true\nX-GNOME-Autostart-enabled=false\n";
  return text;
}

// Text that can't be parsed gives a default-constructed entry. One that parses but has no usable
// arguments still reports its switches, with the command left as it was constructed.
AutostartEntry read_autostart_desktop_entry(const std::string& text) {
  AutostartEntry entry;
  std::optional<DesktopEntry> parsed = parse_desktop_entry(text);
  if (!parsed) return entry;
  std::optional<std::vector<std::string>> args = exec_arguments(*parsed, "");
  if (args && !args->empty()) entry.command = join_run_command(*args);
  entry.enabled = !parsed->hidden && !parsed->autostart_disabled;
  return entry;
}

std::filesystem::path default_autostart_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // With HOME unset too, the result is /.config/autostart.
    base = std::filesystem::path(home ? home : "/") / ".config";
  }
  return base / "autostart";
}

Result<std::optional<AutostartEntry>> XdgAutostartStore::read() {
  std::error_code ec;
  if (!std::filesystem::exists(file(), ec)) {
    // exists() sets the error code only when the lookup itself fails, for example in a folder that
    // may not be searched; a file that simply isn't there is an empty optional.
    if (ec) return Error{ec.message()};
    return std::optional<AutostartEntry>();
  }
  std::ifstream in(file(), std::ios::binary);
  if (!in) return Error{"cannot read " + file().string()};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::optional<AutostartEntry>(read_autostart_desktop_entry(text));
}

Status XdgAutostartStore::write(const AutostartEntry& entry) {
  std::optional<std::string> text = autostart_desktop_entry(entry);
  if (!text) return Error{kAutostartCommandNotWritable};
  return write_file_atomically(file(), *text);
}

Status XdgAutostartStore::remove() {
  std::error_code ec;
  // A missing file sets no error here, so removing an entry twice succeeds.
  std::filesystem::remove(file(), ec);
  if (ec) return Error{ec.message()};
  return Status::Ok();
}

}  // namespace zarvel
