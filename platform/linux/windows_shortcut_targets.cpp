#include "platform/linux/windows_shortcut_targets.h"

#include <array>
#include <utility>

#include "platform/text_case.h"

namespace zarvel {
namespace {

struct KnownTarget {
  std::string_view target;  // lower case
  WindowsShortcut shortcut;
  bool takes_arguments;
};

// The targets as the default lists store them. The Windows ones keep their
// environment references: Linux has no %SystemRoot%, so they reach us
// unexpanded.
constexpr std::array<KnownTarget, 16> kKnownTargets{{
    {"zarvel:files", WindowsShortcut::kFileManager, false},
    {"zarvel:downloads", WindowsShortcut::kDownloads, false},
    {"zarvel:settings", WindowsShortcut::kSettings, true},
    {"zarvel:calculator", WindowsShortcut::kCalculator, true},
    {"zarvel:text-editor", WindowsShortcut::kTextEditor, true},
    {"zarvel:system-monitor", WindowsShortcut::kSystemMonitor, true},
    {"zarvel:screenshot", WindowsShortcut::kScreenshot, false},
    {"zarvel:lock", WindowsShortcut::kLockSession, false},
    {"%systemroot%\\explorer.exe", WindowsShortcut::kFileManager, false},
    {"shell:downloads", WindowsShortcut::kDownloads, false},
    {"shell:appsfolder\\windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel",
     WindowsShortcut::kSettings, true},
    {"shell:appsfolder\\microsoft.windowscalculator_8wekyb3d8bbwe!app", WindowsShortcut::kCalculator, true},
    {"%systemroot%\\system32\\notepad.exe", WindowsShortcut::kTextEditor, true},
    {"%systemroot%\\system32\\taskmgr.exe", WindowsShortcut::kSystemMonitor, true},
    {"ms-screenclip:", WindowsShortcut::kScreenshot, false},
    {"rundll32.exe", WindowsShortcut::kLockSession, true},
}};

constexpr std::string_view kLockArguments = "user32.dll,lockworkstation";

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<WindowsShortcut> windows_shortcut_of(std::string_view target, std::string_view args) {
  const std::string key = ascii_lower(trim_blanks(target));
  const std::string arguments = ascii_lower(trim_blanks(args));
  for (const KnownTarget& known : kKnownTargets) {
    if (key != known.target) continue;
    // rundll32 runs whatever its arguments name; only the lock is ours.
    if (known.target == "rundll32.exe") {
      if (arguments != kLockArguments) return std::nullopt;
    } else if (!known.takes_arguments && !arguments.empty()) {
      return std::nullopt;
    }
    return known.shortcut;
  }
  return std::nullopt;
}

std::vector<std::vector<std::string>> stand_in_categories(WindowsShortcut shortcut) {
  switch (shortcut) {
    // Desktop settings centres do not all carry DesktopSettings; a plain
    // Settings app comes next (the single dialogs of a centre are hidden
    // from the menu and so never chosen).
    case WindowsShortcut::kSettings: return {{"Settings", "DesktopSettings"}, {"Settings"}};
    case WindowsShortcut::kCalculator: return {{"Calculator"}};
    case WindowsShortcut::kTextEditor: return {{"TextEditor"}};
    case WindowsShortcut::kSystemMonitor: return {{"Monitor", "System"}};
    // xdg-open would hand a folder to whatever claims it, a web browser
    // among them, and fail unseen when nothing does.
    case WindowsShortcut::kFileManager:
    case WindowsShortcut::kDownloads: return {{"FileManager"}};
    default: return {};
  }
}

StandInCommands stand_in_commands(WindowsShortcut shortcut) {
  switch (shortcut) {
    case WindowsShortcut::kScreenshot:
      return {{{"gnome-screenshot", "--interactive"},
               {"xfce4-screenshooter"},
               {"spectacle"},
               {"flameshot", "gui"},
               {"mate-screenshot", "--interactive"}}};
    // loginctl fails where the session manager does not know this session
    // (no logind session, or one not started by it); the screensaver's own
    // lock is the way left then.
    case WindowsShortcut::kLockSession:
      return {{{"loginctl", "lock-session"}, {"xdg-screensaver", "lock"}}, /*wait_for_exit=*/true};
    default: return {};
  }
}

std::string nothing_installed_text(WindowsShortcut shortcut) {
  switch (shortcut) {
    case WindowsShortcut::kFileManager:
    case WindowsShortcut::kDownloads: return "No file manager is installed";
    case WindowsShortcut::kSettings: return "No settings app is installed";
    case WindowsShortcut::kCalculator: return "No calculator app is installed";
    case WindowsShortcut::kTextEditor: return "No text editor is installed";
    case WindowsShortcut::kSystemMonitor: return "No system monitor is installed";
    case WindowsShortcut::kScreenshot: return "No screenshot tool is installed";
    case WindowsShortcut::kLockSession: return "No screen locker is installed";
  }
  return {};
}

}  // namespace zarvel
