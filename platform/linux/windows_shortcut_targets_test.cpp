/*
 * Launches shortcut targets through an XdgAppCatalog set over a throwaway desktop, then checks the
 * command lines a fake process launcher recorded or the failure that came back. The fixture lays
 * out program files, desktop entries and a home folder under one temporary directory; tests narrow
 * that by deleting programs or folders before they launch. The launcher's record builds up over
 * the launches of one test, so a test either clears it or compares all of it. The last test also
 * asks windows_shortcut_of directly, to tell a target that is not recognised from one that nothing
 * stands in for.
 */
#include "platform/linux/windows_shortcut_targets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/fake_desk.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/test_files.h"
#include "platform/linux/xdg_app_catalog.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// The built-in shortcuts' targets as new lists carry them.
const std::string kFiles = "zarvel:files";
const std::string kDownloadsFolder = "zarvel:downloads";
const std::string kSettingsApp = "zarvel:settings";
const std::string kCalculatorApp = "zarvel:calculator";
const std::string kTextEditor = "zarvel:text-editor";
const std::string kSystemMonitor = "zarvel:system-monitor";
const std::string kScreenshot = "zarvel:screenshot";
const std::string kLock = "zarvel:lock";

// The same as lists stored by older versions carry them.
const std::string kExplorer = "%SystemRoot%\\explorer.exe";
const std::string kSettings =
    "shell:AppsFolder\\windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel";
const std::string kCalculator = "shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
const std::string kNotepad = "%SystemRoot%\\System32\\notepad.exe";
const std::string kTaskManager = "%SystemRoot%\\System32\\Taskmgr.exe";
const std::string kDownloads = "shell:Downloads";
const std::string kScreenClip = "ms-screenclip:";
const std::string kRundll = "rundll32.exe";
const std::string kLockArgs = "user32.dll,LockWorkStation";

// A desktop with several candidates for each stand-in: entries of two
// desktops, menu-less panels, terminal programs and one whose program is
// missing, so only the right choice passes.
class WindowsShortcutTest : public ::testing::Test {
 protected:
  // Runs after the member initializers below, so the paths are already set. The Downloads folder
  // is really created, since a missing folder has a failure of its own.
  WindowsShortcutTest() {
    fs::create_directories(home / "Downloads");
    user_folders.downloads_folder = (home / "Downloads").string();
    // nautilus, missing-calc and gnome-calculator have entries below but are left out here, so
    // choosing by entry alone would pick a program that cannot start.
    for (const char* program : {"thunar", "gnome-control-center", "xfce4-settings-manager", "galculator", "gedit",
                                "nano", "gnome-system-monitor", "btop", "flameshot", "spectacle", "loginctl",
                                "xdg-screensaver"}) {
      install(program);
    }
    entry("thunar.desktop", "Exec=thunar %F\nCategories=System;FileTools;FileManager;Utility;");
    entry("org.gnome.Nautilus.desktop", "Exec=nautilus --new-window %U\nCategories=GNOME;Utility;FileManager;");
    entry("org.gnome.Settings.desktop", "Exec=gnome-control-center\nCategories=GNOME;GTK;Settings;\nOnlyShowIn=GNOME;");
    // Names the same installed program as the settings entry but with an extra word: picking this
    // hidden panel would show as "gnome-control-center network" instead of the bare command.
    entry("gnome-network-panel.desktop",
          "Exec=gnome-control-center network\nCategories=Settings;DesktopSettings;\nNoDisplay=true");
    // Carries DesktopSettings, which the GNOME settings entry lacks, so on GNOME only OnlyShowIn
    // speaks against it.
    entry("xfce-settings-manager.desktop",
          "Exec=xfce4-settings-manager\nCategories=XFCE;Settings;DesktopSettings;\nOnlyShowIn=XFCE;");
    // Comes first by file name, so taking the first calculator without looking for its program
    // fails the test.
    entry("aa-calc.desktop", "Exec=missing-calc\nCategories=Utility;Calculator;");
    entry("galculator.desktop", "Exec=galculator\nCategories=Utility;Calculator;");
    entry("org.gnome.Calculator.desktop", "Exec=gnome-calculator\nCategories=GNOME;Utility;Calculator;");
    // nano is installed and fits the categories; Terminal=true is what sets it apart from gedit,
    // which the cases expect. btop and gnome-system-monitor form the same pair below.
    entry("nano.desktop", "Exec=nano %F\nTerminal=true\nCategories=Utility;TextEditor;");
    entry("org.gnome.gedit.desktop", "Exec=gedit %U\nCategories=GNOME;Utility;TextEditor;");
    entry("btop.desktop", "Exec=btop\nTerminal=true\nCategories=System;Monitor;");
    entry("gnome-system-monitor.desktop", "Exec=gnome-system-monitor\nCategories=GNOME;System;Monitor;");
  }

  // The stream is a temporary, closed at the end of its statement, so the file exists by the time
  // chmod makes it executable. Its content does not matter, because the fake launcher only
  // records.
  void install(const std::string& program) {
    fs::create_directories(bin);
    std::ofstream(bin / program) << "#!/bin/sh\n";
    chmod((bin / program).c_str(), 0755);
  }
  // `body` holds the remaining key lines, separated by newlines; the file name doubles as the
  // displayed name.
  void entry(const std::string& name, const std::string& body) {
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / name) << "[Desktop Entry]\nType=Application\nName=" << name << "\n"
                                                << body << "\n";
  }

  // Builds a new catalog for each call, so programs or folders a test removed in between cannot
  // linger in an earlier catalog's state. Returns nothing on success.
  std::optional<LaunchFailure> launch(const std::string& target, const std::string& args,
                            std::vector<std::string> desktops = {"GNOME"}) {
    // Declared before the catalog, whose callback refers to it, so it is destroyed after the
    // catalog.
    XdgAppFolders folders{{data.string()}, std::move(desktops), {bin.string()}, home.string()};
    XdgAppCatalog catalog(launcher, user_folders, [&] { return folders; });
    return catalog.launch(target, args, nullptr);
  }

  // Must stay ahead of data, bin and home: members are initialized in order of declaration, and
  // those three are built from dir.path().
  TempDir dir;
  fs::path data = dir.path() / "share";
  fs::path bin = dir.path() / "bin";
  fs::path home = dir.path() / "home";
  FakeProcessLauncher launcher;
  FakeUserFolders user_folders;
};

TEST_F(WindowsShortcutTest, each_built_in_shortcut_starts_what_stands_in_for_it) {
  // One launch and the single command line it must give. An empty `desktops` stands for a session
  // that names no desktop.
  struct Case {
    std::string target, args;
    std::vector<std::string> desktops;
    Argv started;
  };
  const std::string home_dir = home.string();
  const std::string downloads = home_dir + "/Downloads";
  // Some rows pin down more than the choice of app. The quoted 'my notes.txt' must arrive as one
  // argument without its quotes, in place of gedit's %U. Spectacle must win although flameshot is
  // installed too. Explorer with a single space as arguments must still count as having none.
  const Case cases[] = {
      // The folders open in a file manager, never in whatever else xdg-open
      // would hand them to.
      {kFiles, "", {"GNOME"}, {"thunar", home_dir}},
      {kDownloadsFolder, "", {"GNOME"}, {"thunar", downloads}},
      // The desktop's own settings centre wins over another desktop's,
      // even one with the closer categories.
      {kSettingsApp, "", {"GNOME"}, {"gnome-control-center"}},
      {kSettingsApp, "", {"XFCE"}, {"xfce4-settings-manager"}},
      {kSettingsApp, "", {}, {"xfce4-settings-manager"}},
      {kCalculatorApp, "", {"GNOME"}, {"galculator"}},
      {kTextEditor, "'my notes.txt'", {"GNOME"}, {"gedit", "my notes.txt"}},
      {kSystemMonitor, "", {"GNOME"}, {"gnome-system-monitor"}},
      {kScreenshot, "", {"GNOME"}, {"spectacle"}},
      {kLock, "", {"GNOME"}, {"loginctl", "lock-session"}},
      // Lists stored by older versions start the same.
      {kExplorer, "", {"GNOME"}, {"thunar", home_dir}},
      {kDownloads, "", {"GNOME"}, {"thunar", downloads}},
      {kSettings, "", {"XFCE"}, {"xfce4-settings-manager"}},
      {kCalculator, "", {"GNOME"}, {"galculator"}},
      {kNotepad, "'my notes.txt'", {"GNOME"}, {"gedit", "my notes.txt"}},
      {kTaskManager, "", {"GNOME"}, {"gnome-system-monitor"}},
      {kScreenClip, "", {"GNOME"}, {"spectacle"}},
      {kRundll, kLockArgs, {"GNOME"}, {"loginctl", "lock-session"}},
      // Windows ignores letter case, and so do stored shortcuts typed by hand.
      {"%SYSTEMROOT%\\EXPLORER.EXE", " ", {"GNOME"}, {"thunar", home_dir}},
      {"RUNDLL32.EXE", "USER32.DLL,lockworkstation", {"GNOME"}, {"loginctl", "lock-session"}},
  };
  for (const Case& c : cases) {
    // Without this the second row would find two command lines, its own and the first row's.
    launcher.spawned.clear();
    EXPECT_EQ(launch(c.target, c.args, c.desktops), std::nullopt) << c.target;
    // Compares the whole record, so starting a second program fails the row as well as starting
    // the wrong one.
    EXPECT_EQ(launcher.command_lines(), std::vector<Argv>{c.started}) << c.target;
  }
}

TEST_F(WindowsShortcutTest, the_session_lock_falls_back_to_the_screensaver_and_reports_when_neither_locks) {
  // Applies to each command that is waited for, so loginctl fails first and the next line gets its
  // turn.
  launcher.exit_code = 1;  // no logind session, and the screensaver refuses too
  EXPECT_EQ(launch(kLock, ""), (LaunchFailure{2, "The screen could not be locked"}));
  // Both were tried, in this order. The text above therefore speaks of a lock that failed, unlike
  // "No screen locker is installed", which is for when neither program exists.
  EXPECT_EQ(launcher.command_lines(), (std::vector<Argv>{{"loginctl", "lock-session"}, {"xdg-screensaver", "lock"}}));
}

TEST_F(WindowsShortcutTest, with_some_apps_installed_the_others_say_what_is_missing) {
  // A desktop without a file manager, calculator or screenshot tool.
  for (const char* program : {"thunar", "galculator", "flameshot", "spectacle"}) fs::remove(bin / program);
  const std::pair<std::string, std::string> missing[] = {
      {kFiles, "No file manager is installed"},
      {kDownloadsFolder, "No file manager is installed"},
      {kCalculatorApp, "No calculator app is installed"},
      {kCalculator, "No calculator app is installed"},
      {kScreenshot, "No screenshot tool is installed"},
  };
  for (const auto& [target, text] : missing) EXPECT_EQ(launch(target, ""), (LaunchFailure{2, text})) << target;
  // Checked before the launches that succeed, while the record can still be empty.
  EXPECT_TRUE(launcher.spawned.empty());
  EXPECT_EQ(launch(kTextEditor, ""), std::nullopt);
  EXPECT_EQ(launch(kSystemMonitor, ""), std::nullopt);
  // With no arguments, gedit's %U leaves no empty word behind: the line is just "gedit".
  EXPECT_EQ(launcher.command_lines(), (std::vector<Argv>{{"gedit"}, {"gnome-system-monitor"}}));
}

TEST_F(WindowsShortcutTest, nothing_installed_answers_in_words_and_starts_nothing) {
  // The desktop entries stay in place, so this also shows that an entry without its program does
  // not count as installed.
  fs::remove_all(bin);
  const std::pair<std::string, std::string> missing[] = {
      {kFiles, "No file manager is installed"},
      {kDownloadsFolder, "No file manager is installed"},
      {kSettingsApp, "No settings app is installed"},
      {kCalculatorApp, "No calculator app is installed"},
      {kTextEditor, "No text editor is installed"},
      {kSystemMonitor, "No system monitor is installed"},
      {kScreenshot, "No screenshot tool is installed"},
      {kLock, "No screen locker is installed"},
      {kTaskManager, "No system monitor is installed"},
  };
  for (const auto& [target, text] : missing) EXPECT_EQ(launch(target, ""), (LaunchFailure{2, text})) << target;
  EXPECT_EQ(launch(kRundll, kLockArgs), (LaunchFailure{2, "No screen locker is installed"}));
  EXPECT_TRUE(launcher.spawned.empty());
  // A folder that is not there is said to be missing before any app is looked for.
  user_folders.downloads_folder.reset();
  // The programs are still gone, so "No file manager is installed" would be true as well; this
  // text proves the folder is checked first.
  EXPECT_EQ(launch(kDownloadsFolder, ""), (LaunchFailure{2, "There is no Downloads folder"}));
  // The catalog is still given the home path, so it is the missing directory, not an empty
  // setting, that must be noticed.
  fs::remove_all(home);
  EXPECT_EQ(launch(kFiles, ""), (LaunchFailure{2, "There is no home folder"}));
}

TEST_F(WindowsShortcutTest, other_uses_of_the_same_programs_are_not_translated) {
  // rundll32 runs whatever its arguments name, and explorer with an argument
  // opens a Windows path: neither has a meaning here.
  EXPECT_EQ(windows_shortcut_of(kRundll, "shell32.dll,Control_RunDLL"), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kRundll, ""), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kExplorer, "C:\\Users"), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kScreenClip, "--x"), std::nullopt);
  // An AppsFolder name that merely contains "Calculator" is not the built-in calculator's.
  EXPECT_EQ(windows_shortcut_of("shell:AppsFolder\\org.gnome.Calculator", ""), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kLock, "now"), std::nullopt);
  EXPECT_EQ(launch(kRundll, "shell32.dll,Control_RunDLL"), (LaunchFailure{2, ""}));
  EXPECT_TRUE(launcher.spawned.empty());
}

}  // namespace
}  // namespace zarvel
