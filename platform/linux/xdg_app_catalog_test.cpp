/*
 * Checks the catalog against real entry files in a temporary folder and a fake launcher, so no
 * program is started. The fixture writes the same two data folders for each test, with entries
 * that each exercise one rule of listing or lookup. Tests set the fake's outcome before a launch,
 * then compare the returned failure and the recorded command lines, which include those for
 * xdg-open.
 */
#include "platform/linux/xdg_app_catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/fake_desk.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// Two data folders (the user's first) with a bin folder for TryExec and Exec.
class XdgAppCatalogTest : public ::testing::Test {
 protected:
  // The programs are never run, but they need mode 0755 because the catalog checks for execute
  // permission. "konsole" and "gone" are left out of the bin folder.
  XdgAppCatalogTest() {
    fs::create_directories(bin);
    for (const char* program : {"editor", "player"}) {
      std::ofstream(bin / program) << "#!/bin/sh\n";
      chmod((bin / program).c_str(), 0755);
    }
    entry(user, "editor.desktop", "Name=Editor\nExec=editor %F\nTryExec=editor");
    // Shares its id with the system entry below, so neither may be listed: the hidden one takes
    // the id and is then left out.
    entry(user, "system-only.desktop", "Name=Masked\nExec=player\nHidden=true");
    entry(sys, "system-only.desktop", "Name=System Player\nExec=player");
    // The test session is GNOME, so the menu leaves it out.
    entry(sys, "kde/konsole.desktop", "Name=Konsole\nExec=konsole\nOnlyShowIn=KDE;");
    entry(sys, "vendor/sub/player.desktop", "Name=Player\nExec=\"player\" --start %u");
    // Four folders down is the deepest level read; the next entry lies one deeper and must not
    // appear.
    entry(sys, "a/b/c/d/deep.desktop", "Name=Deep\nExec=player");
    entry(sys, "a/b/c/d/e/too-deep.desktop", "Name=Too Deep\nExec=player");
    entry(sys, "gone.desktop", "Name=Gone\nExec=gone\nTryExec=/nowhere/gone");
    entry(sys, "settings.desktop", "Name=Settings\nExec=player\nNoDisplay=true");
    entry(sys, "web.desktop", "Name=Web\nType=Link\nURL=https://example.org/", /*app=*/false);
    std::ofstream(sys / "applications" / "notes.txt") << "[Desktop Entry]\nName=Not an entry\n";
  }

  // Pass false for app when the body brings its own Type line, as the Link entry does.
  void entry(const fs::path& data, const std::string& rel, const std::string& body, bool app = true) {
    fs::path file = data / "applications" / rel;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[Desktop Entry]\n" << (app ? "Type=Application\n" : "") << body << "\n";
  }

  XdgAppCatalog catalog() {
    return XdgAppCatalog(launcher, user_folders, [this] {
      // The home folder is empty here, so "~" is not expanded; the test of home paths builds its
      // own catalog.
      return XdgAppFolders{{user.string(), sys.string()}, {"GNOME"}, {bin.string()}, {}};
    });
  }

  // Must stay ahead of the three paths below, which are initialised from it in order of
  // declaration.
  TempDir dir;
  fs::path user = dir.path() / "home-share";
  fs::path sys = dir.path() / "usr-share";
  fs::path bin = dir.path() / "bin";
  FakeProcessLauncher launcher;
  FakeUserFolders user_folders;
};

TEST_F(XdgAppCatalogTest, lists_the_menus_apps_by_id_with_the_users_entries_winning) {
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& app : catalog().apps()) listed.emplace_back(app.name, app.id);
  // The order is that of the ids, not of the names. Folder names joined with "-" show how ids are
  // formed.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"Deep", "a-b-c-d-deep"}, {"Editor", "editor"}, {"Player", "vendor-sub-player"}}));
}

TEST_F(XdgAppCatalogTest, launch_starts_the_exec_line_as_an_argument_vector) {
  XdgAppCatalog apps = catalog();
  // With no shell involved, ";" arrives as an ordinary argument and the quotes only hold "50 %"
  // together. The entry's %u disappears, as no link is given.
  EXPECT_EQ(apps.launch("shell:AppsFolder\\vendor-sub-player", "--volume '50 %' ; x", nullptr), std::nullopt);
  EXPECT_EQ(apps.launch((sys / "applications" / "web.desktop").string(), "", nullptr), std::nullopt);
  EXPECT_EQ(apps.launch((bin / "editor").string(), "a b", nullptr), std::nullopt);
  EXPECT_EQ(apps.launch("editor", "", nullptr), std::nullopt);
  // A folder is no program, although it has execute permission, so it goes to xdg-open.
  EXPECT_EQ(apps.launch(dir.path().string(), "", nullptr), std::nullopt);
  EXPECT_EQ(apps.launch("mailto:someone@example.org", "", nullptr), std::nullopt);
  ASSERT_EQ(launcher.spawned.size(), 6u);
  auto lines = launcher.command_lines();
  using Argv = std::vector<std::string>;
  EXPECT_EQ(lines[0], (Argv{"player", "--start", "--volume", "50 %", ";", "x"}));
  EXPECT_EQ(lines[1], (Argv{"xdg-open", "https://example.org/"}));
  EXPECT_EQ(lines[2], (Argv{(bin / "editor").string(), "a", "b"}));
  EXPECT_EQ(lines[3], (Argv{"editor"}));
  EXPECT_EQ(lines[4], (Argv{"xdg-open", dir.path().string()}));
  EXPECT_EQ(lines[5], (Argv{"xdg-open", "mailto:someone@example.org"}));
}

TEST_F(XdgAppCatalogTest, launch_failures_use_the_shells_numbers) {
  XdgAppCatalog apps = catalog();
  const LaunchFailure not_found{2, ""};
  EXPECT_EQ(apps.launch("shell:AppsFolder\\nope", "", nullptr), not_found);
  EXPECT_EQ(apps.launch("shell:AppsFolder\\gone", "", nullptr), not_found);  // its program is missing
  EXPECT_EQ(apps.launch("/nowhere/x.exe", "", nullptr), not_found);
  EXPECT_EQ(apps.launch("-rf", "", nullptr), not_found);  // never handed on as an option
  // The quote is never closed, so the launch fails although the program exists.
  EXPECT_EQ(apps.launch("editor", "'open", nullptr), not_found);
  // Each failure so far was found before the launcher was called.
  EXPECT_TRUE(launcher.spawned.empty());
  // From here on starts themselves fail: a program gives 2, while xdg-open gives its own number,
  // 31.
  launcher.fail_with = "No such file or directory";
  EXPECT_EQ(apps.launch("shell:AppsFolder\\editor", "", nullptr), not_found);
  EXPECT_EQ(apps.launch(dir.path().string(), "", nullptr).value().code, 31);
}

TEST_F(XdgAppCatalogTest, typed_paths_and_programs_are_found_and_home_paths_open) {
  std::ofstream(dir.path() / "notes.txt") << "x";
  XdgAppCatalog apps(launcher, user_folders, [this] {
    return XdgAppFolders{{user.string(), sys.string()}, {"GNOME"}, {bin.string()}, dir.path().string()};
  });
  // "bin/editor" is relative and "~other/x" names no path in the home folder, so both count as not
  // found; a bare name is looked up in the bin folder alone.
  const std::pair<std::string, bool> cases[] = {
      {(bin / "editor").string(), true}, {"~/notes.txt", true}, {"~", true}, {"editor", true},
      {"~/missing.txt", false},          {"gimp", false},        {"/nowhere/x", false},
      {"bin/editor", false},             {"~other/x", false},    {"", false},
  };
  for (const auto& [target, found] : cases) EXPECT_EQ(apps.found(target), found) << target;
  EXPECT_EQ(apps.launch("~/notes.txt", "", nullptr), std::nullopt);
  EXPECT_EQ(launcher.command_lines(),
            (std::vector<std::vector<std::string>>{{"xdg-open", (dir.path() / "notes.txt").string()}}));
}

// Links and documents open through xdg-open (its words: xdg_link_opener_test.cpp),
// whose failure comes back at once or, after the wait, to the late listener.
TEST_F(XdgAppCatalogTest, a_link_opens_through_xdg_open_whose_failure_is_told_now_or_late) {
  XdgAppCatalog apps = catalog();
  const LaunchFailure no_app{31, "No app is installed that opens \"steam://rungameid/570\""};
  launcher.exit_code = 3;
  // The exit code comes within the wait, so the failure is the return value and no listener is
  // needed.
  EXPECT_EQ(apps.launch("steam://rungameid/570", "", nullptr), no_app);

  launcher.exit_code = std::nullopt;  // still running at the time-out
  std::optional<LaunchFailure> told;
  // With no exit code yet, the launch counts as started and the launcher keeps a callback for the
  // later exit.
  EXPECT_EQ(apps.launch("steam://rungameid/570", "", [&](const LaunchFailure& f) { told = f; }), std::nullopt);
  ASSERT_EQ(launcher.let_go.size(), 1u);
  EXPECT_FALSE(told);
  // Plays the late exit with the same code, which must reach the listener as the same failure.
  launcher.let_go[0](3);
  EXPECT_EQ(told, no_app);
}

}  // namespace
}  // namespace zarvel
