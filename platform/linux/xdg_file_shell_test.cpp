/*
 * Drives the file shell through a fake launcher that records each start, and the user-dirs parser
 * with literal texts. A test sets the fake's `exit_code` or `fail_with` before the call. An empty
 * `exit_code` means xdg-open outlives the wait, and the test then ends it by calling a stored
 * callback from `let_go`.
 */
#include "platform/linux/xdg_file_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/fake_process.h"
#include "platform/fake/test_files.h"
#include "platform/linux/xdg_user_folders.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

TEST(XdgFileShell, opens_an_existing_path_as_one_absolute_argument) {
  TempDir dir;
  // The leading "-" could pass for an option, and the blanks, "&" and "$(x)" would be split or
  // expanded by a shell.
  const fs::path odd = dir.path() / "-a & b ^c %PATH% $(x).txt";
  std::ofstream(odd) << "x";
  FakeProcessLauncher launcher;
  XdgFileShell shell(launcher, nullptr);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  Status opened = shell.open("-a & b ^c %PATH% $(x).txt", nullptr);
  // The working folder belongs to the whole process, so it is put back before an ASSERT can leave
  // the test.
  fs::current_path(cwd);
  ASSERT_TRUE(opened.ok());
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{odd.string()});

  EXPECT_EQ(shell.open((dir.path() / "missing").string(), nullptr).error(), "No such file or directory");
  // The file exists here, so this failure comes from the launcher, not from the check for
  // existence.
  launcher.fail_with = "No such file or directory";
  EXPECT_FALSE(shell.open(odd.string(), nullptr).ok());
}

// The event loop asks, so xdg-open is not waited for: a file no app opens,
// or one gone before xdg-open looked, is told late, in words.
TEST(XdgFileShell, what_xdg_open_says_comes_late_without_a_wait) {
  TempDir dir;
  const std::string file = (dir.path() / "a.xyz").string();
  std::ofstream(file) << "x";
  FakeProcessLauncher launcher;
  launcher.exit_code = std::nullopt;
  XdgFileShell shell(launcher, nullptr);
  std::vector<std::string> told;
  // Three exits give two messages: 3 names the file, 2 carries no text and gets the ENOENT words,
  // and 0 tells nothing.
  for (int exit_code : {3, 2, 0}) {
    ASSERT_TRUE(shell.open(file, [&told](const std::string& error) { told.push_back(error); }).ok());
    launcher.let_go.back()(exit_code);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"No app is installed that opens \"" + file + "\"", "No such file or directory"}));
  EXPECT_EQ(launcher.waits, (std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(0))));
}

// Where no file manager answers, the folder opens instead; xdg-open's
// failure to open it, now or later, reaches `late` in words.
TEST(XdgFileShell, reveal_asks_the_file_manager_else_opens_the_folder) {
  FakeProcessLauncher launcher;
  std::vector<std::string> asked, told;
  Status answer = Status::Ok();
  // `answer` is captured by reference, so assigning it later changes the reply of this same shell.
  XdgFileShell shell(launcher, [&](const std::string& uri) {
    asked.push_back(uri);
    return answer;
  });
  auto tell = [&told](const std::string& error) { told.push_back(error); };
  shell.reveal_now("/home/u/a b#1.txt", tell);
  // A blank is byte 0x20 and "#" is 0x23, hence %20 and %23, while "/" and "." stay as they are.
  EXPECT_EQ(asked, std::vector<std::string>{"file:///home/u/a%20b%231.txt"});
  EXPECT_TRUE(launcher.spawned.empty());

  answer = Error{"The name org.freedesktop.FileManager1 was not provided by any .service files"};
  shell.reveal_now("/home/u/a b#1.txt", tell);
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{"/home/u"});
  EXPECT_TRUE(told.empty());

  // An exit within the wait comes back as a return value, which reveal_now itself must pass to
  // `tell`.
  launcher.exit_code = 3;  // no app opens folders
  shell.reveal_now("/home/u/a", tell);
  launcher.exit_code = std::nullopt;  // still at work when the shell stops waiting, then fails
  shell.reveal_now("/gone/a", tell);
  launcher.let_go.back()(2);
  launcher.fail_with = "No such file or directory";
  shell.reveal_now("/home/u/a", tell);
  EXPECT_EQ(told, (std::vector<std::string>{"No app is installed that opens \"/home/u\"", "No such file or directory",
                                            "xdg-open could not be started: No such file or directory"}));
}

// Only a quoted absolute or $HOME value of the right key counts, and its trailing slash is
// dropped.
TEST(XdgUserFolders, downloads_from_the_user_dirs_setting) {
  struct Case {
    std::string text, folder;
  } cases[] = {
      {"", "/home/u/Downloads"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "/home/u/Téléchargements"},
      {"XDG_DOWNLOAD_DIR=\"/data/dl/\"", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", "/home/u/Downloads"},  // switched off
      {"XDG_DOWNLOAD_DIR=\"relative\"", "/home/u/Downloads"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/home/u/Downloads"},
  };
  for (const Case& c : cases) EXPECT_EQ(downloads_folder_from("/home/u", c.text), c.folder) << c.text;
}

}  // namespace
}  // namespace zarvel
