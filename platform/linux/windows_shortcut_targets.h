// The built-in Quick Launch shortcuts and what stands in for each on a Linux
// desktop: open the home or Downloads folder in the file manager, start the
// desktop's settings, calculator, text editor or system monitor, take a
// screenshot or lock the session. New lists carry them as "zarvel:" targets;
// lists stored by older versions carry the Windows targets, which do the
// same here.
//
// Pure functions over constant tables; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

enum class WindowsShortcut {
  kFileManager,    // explorer.exe with no argument
  kDownloads,      // shell:Downloads
  kSettings,
  kCalculator,
  kTextEditor,     // notepad.exe
  kSystemMonitor,  // taskmgr.exe
  kScreenshot,     // ms-screenclip:
  kLockSession,    // rundll32.exe user32.dll,LockWorkStation
};

// Which of them `target` with `args` is (letter case ignored, as Windows
// does), or nothing for any other target. Explorer, the screenshot and the
// lock are only themselves without other arguments: with them they mean
// something we cannot translate. A "zarvel:" target takes the arguments as
// the Windows one it replaces does.
std::optional<WindowsShortcut> windows_shortcut_of(std::string_view target, std::string_view args);

// The freedesktop Categories an installed app must all have to stand in,
// most fitting set first (for the folders, the file manager that shows
// them); empty for the shortcuts that are command lines.
std::vector<std::vector<std::string>> stand_in_categories(WindowsShortcut shortcut);

// Command lines that stand in, the first whose program is installed
// winning; none for the shortcuts that are a folder or an app.
struct StandInCommands {
  std::vector<std::vector<std::string>> command_lines;
  // The command ends once done and its exit code tells whether it worked,
  // so a failure gives way to the next line; otherwise it is an app that
  // keeps running and starting it is success.
  bool wait_for_exit = false;
};
StandInCommands stand_in_commands(WindowsShortcut shortcut);

// What the user is told when nothing installed stands in: "No calculator
// app is installed".
std::string nothing_installed_text(WindowsShortcut shortcut);

}  // namespace zarvel
