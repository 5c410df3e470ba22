// Desktop entry files (applications/*.desktop): the keys of the
// "[Desktop Entry]" group that decide whether the app menu shows an app and
// how it starts, and the Exec line turned into an argument vector.
//
// Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

struct DesktopEntry {
  std::string type;
  std::string name;
  std::string exec;
  std::string try_exec;
  std::string icon;
  std::string url;  // entries of type Link
  bool no_display = false;
  bool hidden = false;
  bool terminal = false;  // a program for a terminal window
  std::vector<std::string> categories;
  std::vector<std::string> only_show_in;
  std::vector<std::string> not_show_in;
  // X-GNOME-Autostart-enabled=false: an autostart entry switched off.
  bool autostart_disabled = false;
};

// Nothing when the text has no "[Desktop Entry]" group.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text);

// Whether the menu of the desktops `current` (XDG_CURRENT_DESKTOP's names)
// lists the entry: an application, not hidden, shown in these desktops,
// with its TryExec program present (`try_exec_found`).
bool shown_in_menu(const DesktopEntry& entry, const std::vector<std::string>& current, bool try_exec_found);

// The Exec line as arguments: quoting undone, field codes expanded (%i to
// "--icon" and the icon, %c to the name, %k to `entry_path`, %% to %; the
// file and URL codes vanish, as no files are passed). Nothing when the line
// is empty or badly quoted.
std::optional<std::vector<std::string>> exec_arguments(const DesktopEntry& entry, const std::string& entry_path);

// Spaces, tabs and a carriage return trimmed from both ends: how the lines
// of desktop entries and of the user-dirs setting are read.
std::string_view trim_key_file_blanks(std::string_view s);

// A command-line text split into arguments the way a shell splits words
// (blanks, single and double quotes, backslash), without any expansion.
// Nothing when a quote is left open.
std::optional<std::vector<std::string>> split_arguments(std::string_view text);

}  // namespace zarvel
