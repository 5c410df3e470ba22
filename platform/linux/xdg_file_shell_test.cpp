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
  const fs::path odd = dir.path() / "-a & b ^c %PATH% $(x).txt";
  std::ofstream(odd) << "x";
  FakeProcessLauncher launcher;
  XdgFileShell shell(launcher, nullptr);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  Status opened = shell.open("-a & b ^c %PATH% $(x).txt");
  fs::current_path(cwd);
  ASSERT_TRUE(opened.ok());
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{odd.string()});

  EXPECT_EQ(shell.open((dir.path() / "missing").string()).error(), "No such file or directory");
  launcher.fail_with = "No such file or directory";
  EXPECT_FALSE(shell.open(odd.string()).ok());
}

TEST(XdgFileShell, reveal_asks_the_file_manager_else_opens_the_folder) {
  FakeProcessLauncher launcher;
  std::vector<std::string> asked;
  Status answer = Status::Ok();
  XdgFileShell shell(launcher, [&](const std::string& uri) {
    asked.push_back(uri);
    return answer;
  });
  shell.reveal_now("/home/u/a b#1.txt");
  EXPECT_EQ(asked, std::vector<std::string>{"file:///home/u/a%20b%231.txt"});
  EXPECT_TRUE(launcher.spawned.empty());

  answer = Error{"The name org.freedesktop.FileManager1 was not provided by any .service files"};
  shell.reveal_now("/home/u/a b#1.txt");
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{"/home/u"});
}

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
