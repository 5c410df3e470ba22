// The desktop's autostart entry, which starts the program at sign-in on
// Linux: a desktop entry in the user's autostart folder whose Exec line
// holds the command, switched off by Hidden=true or
// X-GNOME-Autostart-enabled=false (what the desktops' settings write).
//
// The free functions are pure; `XdgAutostartStore` is safe from any thread
// (each call reads or replaces the file whole).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/autostart_store.h"

namespace zarvel {

inline constexpr const char* kAutostartDesktopFileName = "zarvel-notch.desktop";

// Splits a command into its arguments: blanks separate
// them except inside double quotes, the quotes themselves are dropped, and a
// backslash before a quote makes it a literal one (2n backslashes there
// stand for n).
std::vector<std::string> split_run_command(const std::string& command);

// The command form of arguments: the program quoted, the rest after blanks.
std::string join_run_command(const std::vector<std::string>& args);

// The Exec line's value for those arguments, each quoted as desktop entries
// require; nothing when there is no program or an argument holds a
// control character.
std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args);

// The whole desktop entry for `entry`; nothing when its command cannot be
// written as an Exec line (a control character in it: the desktop entry rules
// allow none).
inline constexpr const char* kAutostartCommandNotWritable =
    "The program cannot be started at sign-in from a path that holds a control character.";
std::optional<std::string> autostart_desktop_entry(const AutostartEntry& entry);

// The entry a desktop entry file's text describes. The command is empty
// when the file has no usable Exec line.
AutostartEntry read_autostart_desktop_entry(const std::string& text);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, or
// ~/.config/autostart where that is unset or not absolute.
std::filesystem::path default_autostart_dir();

class XdgAutostartStore : public AutostartStore {
 public:
  explicit XdgAutostartStore(std::filesystem::path autostart_dir) : dir_(std::move(autostart_dir)) {}

  Result<std::optional<AutostartEntry>> read() override;
  Status write(const AutostartEntry& entry) override;
  Status remove() override;

 private:
  std::filesystem::path file() const { return dir_ / kAutostartDesktopFileName; }
  std::filesystem::path dir_;
};

}  // namespace zarvel
