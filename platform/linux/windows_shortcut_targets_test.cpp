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

// The default shortcuts' targets, as the front end stores them.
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
  WindowsShortcutTest() {
    fs::create_directories(home / "Downloads");
    user_folders.downloads_folder = (home / "Downloads").string();
    for (const char* program : {"gnome-control-center", "xfce4-settings-manager", "galculator", "gedit", "nano",
                                "gnome-system-monitor", "btop", "flameshot", "spectacle", "loginctl",
                                "xdg-screensaver"}) {
      install(program);
    }
    entry("org.gnome.Settings.desktop", "Exec=gnome-control-center\nCategories=GNOME;GTK;Settings;\nOnlyShowIn=GNOME;");
    entry("gnome-network-panel.desktop",
          "Exec=gnome-control-center network\nCategories=Settings;DesktopSettings;\nNoDisplay=true");
    entry("xfce-settings-manager.desktop",
          "Exec=xfce4-settings-manager\nCategories=XFCE;Settings;DesktopSettings;\nOnlyShowIn=XFCE;");
    entry("aa-calc.desktop", "Exec=missing-calc\nCategories=Utility;Calculator;");
    entry("galculator.desktop", "Exec=galculator\nCategories=Utility;Calculator;");
    entry("org.gnome.Calculator.desktop", "Exec=gnome-calculator\nCategories=GNOME;Utility;Calculator;");
    entry("nano.desktop", "Exec=nano %F\nTerminal=true\nCategories=Utility;TextEditor;");
    entry("org.gnome.gedit.desktop", "Exec=gedit %U\nCategories=GNOME;Utility;TextEditor;");
    entry("btop.desktop", "Exec=btop\nTerminal=true\nCategories=System;Monitor;");
    entry("gnome-system-monitor.desktop", "Exec=gnome-system-monitor\nCategories=GNOME;System;Monitor;");
  }

  void install(const std::string& program) {
    fs::create_directories(bin);
    std::ofstream(bin / program) << "#!/bin/sh\n";
    chmod((bin / program).c_str(), 0755);
  }
  void entry(const std::string& name, const std::string& body) {
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / name) << "[Desktop Entry]\nType=Application\nName=" << name << "\n"
                                                << body << "\n";
  }

  std::optional<int> launch(const std::string& target, const std::string& args,
                            std::vector<std::string> desktops = {"GNOME"}) {
    XdgAppFolders folders{{data.string()}, std::move(desktops), {bin.string()}, home.string()};
    XdgAppCatalog catalog(launcher, user_folders, [&] { return folders; });
    return catalog.launch(target, args);
  }

  TempDir dir;
  fs::path data = dir.path() / "share";
  fs::path bin = dir.path() / "bin";
  fs::path home = dir.path() / "home";
  FakeProcessLauncher launcher;
  FakeUserFolders user_folders;
};

TEST_F(WindowsShortcutTest, each_default_shortcut_starts_what_stands_in_for_it) {
  struct Case {
    std::string target, args;
    std::vector<std::string> desktops;
    Argv started;
  };
  const std::string home_dir = home.string();
  const Case cases[] = {
      {kExplorer, "", {"GNOME"}, {"xdg-open", home_dir}},
      {kDownloads, "", {"GNOME"}, {"xdg-open", home_dir + "/Downloads"}},
      // The desktop's own settings centre wins over another desktop's,
      // even one with the closer categories.
      {kSettings, "", {"GNOME"}, {"gnome-control-center"}},
      {kSettings, "", {"XFCE"}, {"xfce4-settings-manager"}},
      {kSettings, "", {}, {"xfce4-settings-manager"}},
      {kCalculator, "", {"GNOME"}, {"galculator"}},
      {kNotepad, "'my notes.txt'", {"GNOME"}, {"gedit", "my notes.txt"}},
      {kTaskManager, "", {"GNOME"}, {"gnome-system-monitor"}},
      {kScreenClip, "", {"GNOME"}, {"spectacle"}},
      {kRundll, kLockArgs, {"GNOME"}, {"loginctl", "lock-session"}},
      // Windows ignores letter case, and so do stored shortcuts typed by hand.
      {"%SYSTEMROOT%\\EXPLORER.EXE", " ", {"GNOME"}, {"xdg-open", home_dir}},
      {"RUNDLL32.EXE", "USER32.DLL,lockworkstation", {"GNOME"}, {"loginctl", "lock-session"}},
  };
  for (const Case& c : cases) {
    launcher.spawned.clear();
    EXPECT_EQ(launch(c.target, c.args, c.desktops), std::nullopt) << c.target;
    EXPECT_EQ(launcher.command_lines(), std::vector<Argv>{c.started}) << c.target;
  }
}

TEST_F(WindowsShortcutTest, the_session_lock_falls_back_to_the_screensaver_and_reports_when_neither_locks) {
  launcher.exit_code = 1;  // no logind session, and the screensaver refuses too
  EXPECT_EQ(launch(kRundll, kLockArgs), 2);
  EXPECT_EQ(launcher.command_lines(), (std::vector<Argv>{{"loginctl", "lock-session"}, {"xdg-screensaver", "lock"}}));
}

TEST_F(WindowsShortcutTest, nothing_installed_answers_not_found_and_starts_nothing) {
  fs::remove_all(bin);
  fs::remove_all(home);  // no home and no Downloads folder either
  for (const auto& [target, args] : std::vector<std::pair<std::string, std::string>>{
           {kExplorer, ""}, {kDownloads, ""}, {kSettings, ""}, {kCalculator, ""}, {kNotepad, ""},
           {kTaskManager, ""}, {kScreenClip, ""}, {kRundll, kLockArgs}}) {
    EXPECT_EQ(launch(target, args), 2) << target;
  }
  EXPECT_TRUE(launcher.spawned.empty());
  user_folders.downloads_folder.reset();
  EXPECT_EQ(launch(kDownloads, ""), 2);
}

TEST_F(WindowsShortcutTest, other_uses_of_the_same_programs_are_not_translated) {
  // rundll32 runs whatever its arguments name, and explorer with an argument
  // opens a Windows path: neither has a meaning here.
  EXPECT_EQ(windows_shortcut_of(kRundll, "shell32.dll,Control_RunDLL"), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kRundll, ""), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kExplorer, "C:\\Users"), std::nullopt);
  EXPECT_EQ(windows_shortcut_of(kScreenClip, "--x"), std::nullopt);
  EXPECT_EQ(windows_shortcut_of("shell:AppsFolder\\org.gnome.Calculator", ""), std::nullopt);
  EXPECT_EQ(launch(kRundll, "shell32.dll,Control_RunDLL"), 2);
  EXPECT_TRUE(launcher.spawned.empty());
}

}  // namespace
}  // namespace zarvel
