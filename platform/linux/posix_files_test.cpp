/*
 * Runs one set of expectations against both the Linux files in a temporary folder and FakeFiles.
 * Each parameter is a function that builds a Subject, called anew for each test so that tests do
 * not share files. Error texts are compared word for word, so both implementations must agree on
 * them. The two tests at the end need real links, a fifo and a process limit, so they run on Linux
 * files alone.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/fake/fake_files.h"
#include "platform/fake/test_files.h"
#include "platform/linux/linux_platform.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// Folds success and failure into one string, so a single comparison checks the content or the
// error and a mismatch prints either.
std::string text(const Result<std::vector<uint8_t>>& bytes) {
  return bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : "error: " + bytes.error();
}

// Gives `b/ 0` for a folder and `f 11` for a file of 11 bytes. Sorted because a directory yields
// its entries in no fixed order. The result must be ok, since value() is taken unchecked.
std::vector<std::string> names(const Result<std::vector<FolderEntry>>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries.value()) {
    out.push_back(e.name + (e.facts.kind == FileKind::kFolder ? "/" : "") + " " + std::to_string(e.facts.size));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The same contract, held by the real files in a temporary folder and by the
// fake, so tests written against the fake mean what they say.
struct Subject {
  std::unique_ptr<Files> files;
  std::string root;
  // Holds the temporary folder for as long as the test uses it; null for the fake.
  std::unique_ptr<TempDir> dir;
};
using MakeSubject = std::function<Subject()>;

class FilesContract : public ::testing::TestWithParam<MakeSubject> {
 protected:
  // GetParam() returns the factory and the second pair of parentheses runs it. This member must
  // stay declared before `files`, which refers into it.
  Subject s = GetParam()();
  Files& files = *s.files;
  std::string at(const std::string& rest) const { return s.root + "/" + rest; }
};

TEST_P(FilesContract, writes_reads_appends_and_lists) {
  ASSERT_TRUE(files.make_folders(at("a/b")).ok());
  // Repeating the call on existing folders must succeed.
  ASSERT_TRUE(files.make_folders(at("a/b")).ok());
  auto writer = files.open_for_writing(at("a/f"));
  ASSERT_TRUE(writer.ok()) << writer.error();
  ASSERT_TRUE(writer.value()->write("he").ok());
  ASSERT_TRUE(writer.value()->write("llo").ok());
  ASSERT_TRUE(writer.value()->close().ok());
  EXPECT_EQ(text(files.read(at("a/f"), 5)), "hello");
  // The limit is inclusive: 5 bytes pass with 5 and fail with 4, and the result is refused rather
  // than cut to `hell`.
  EXPECT_EQ(text(files.read(at("a/f"), 4)), "error: File too large");
  EXPECT_EQ(text(files.read(at("a/none"), 4)), "error: No such file or directory");
  EXPECT_FALSE(files.read(at("a/b"), 4).ok());

  ASSERT_TRUE(files.append(at("a/f"), " world").ok());
  // append creates a missing file, here with 4 bytes.
  ASSERT_TRUE(files.append(at("a/log"), "one\n").ok());
  EXPECT_EQ(text(files.read(at("a/f"), 100)), "hello world");
  EXPECT_EQ(files.stat(at("a/f")).value().size, 11u);
  EXPECT_EQ(files.stat(at("a/b")).value().kind, FileKind::kFolder);
  EXPECT_EQ(files.stat(at("a/none")).error(), "No such file or directory");

  EXPECT_EQ(names(files.list(at("a"))), (std::vector<std::string>{"b/ 0", "f 11", "log 4"}));
  auto only_f = [](std::string_view name) { return name == "f"; };
  EXPECT_EQ(names(files.list(at("a"), only_f)), (std::vector<std::string>{"f 11"}));
  EXPECT_EQ(files.list(at("a/f")).error(), "Not a directory");

  // Opening again starts the file afresh.
  ASSERT_TRUE(files.open_for_writing(at("a/f")).value()->close().ok());
  EXPECT_EQ(text(files.read(at("a/f"), 100)), "");
  // Opening creates the file but not its parent folder.
  EXPECT_EQ(files.open_for_writing(at("missing/f")).error(), "No such file or directory");
}

TEST_P(FilesContract, create_new_takes_only_a_free_name) {
  EXPECT_EQ(files.create_new(at("x"), "first").value(), NewFileOutcome::kCreated);
  EXPECT_EQ(files.create_new(at("x"), "second").value(), NewFileOutcome::kAlreadyThere);
  EXPECT_EQ(text(files.read(at("x"), 100)), "first");
  ASSERT_TRUE(files.make_folders(at("d")).ok());
  // A folder takes the name just as a file does.
  EXPECT_EQ(files.create_new(at("d"), "").value(), NewFileOutcome::kAlreadyThere);
  EXPECT_EQ(files.create_new(at("missing/x"), "").error(), "No such file or directory");
}

TEST_P(FilesContract, renames_sets_permissions_and_removes) {
  ASSERT_EQ(files.create_new(at("old"), "old").value(), NewFileOutcome::kCreated);
  ASSERT_EQ(files.create_new(at("new"), "new").value(), NewFileOutcome::kCreated);
  // Renaming onto an existing file replaces it, so `old` then holds the content of `new`.
  ASSERT_TRUE(files.rename(at("new"), at("old")).ok());
  EXPECT_EQ(text(files.read(at("old"), 100)), "new");
  EXPECT_FALSE(files.stat(at("new")).ok());
  EXPECT_EQ(files.rename(at("new"), at("old")).error(), "No such file or directory");

  ASSERT_TRUE(files.set_permissions(at("old"), 0750).ok());
  EXPECT_EQ(files.stat(at("old")).value().permissions, 0750u);

  ASSERT_TRUE(files.make_folders(at("d/e")).ok());
  // `old` is a file, so the walk stops there with ENOTDIR before trying `old/e`.
  EXPECT_EQ(files.make_folders(at("old/e")).error(), "Not a directory");
  // Removal is not recursive: `d` can go only after `d/e`.
  EXPECT_EQ(files.remove(at("d")).error(), "Directory not empty");
  EXPECT_TRUE(files.remove(at("d/e")).ok());
  EXPECT_TRUE(files.remove(at("d")).ok());
  EXPECT_TRUE(files.remove(at("old")).ok());
  EXPECT_EQ(files.remove(at("old")).error(), "No such file or directory");
  EXPECT_TRUE(files.list(s.root).value().empty());
}

// The name function relies on the order of the values: index 0 is the Linux factory, the other one
// the fake.
INSTANTIATE_TEST_SUITE_P(
    LinuxAndFake, FilesContract,
    ::testing::Values(
        MakeSubject([] {
          auto dir = std::make_unique<TempDir>();
          std::string root = dir->path().string();
          return Subject{make_linux_files(), root, std::move(dir)};
        }),
        MakeSubject([] {
          auto fake = std::make_unique<FakeFiles>();
          // The root has to exist first, since the contract refuses files under a missing folder.
          fake->add_folder("/home/u");
          return Subject{std::move(fake), "/home/u", nullptr};
        })),
    [](const ::testing::TestParamInfo<MakeSubject>& info) { return info.index == 0 ? "linux" : "fake"; });

TEST(PosixFiles, links_and_special_files) {
  TempDir dir;
  auto files = make_linux_files();
  const fs::path root = dir.path();
  fs::create_symlink(root / "nowhere", root / "dangling");
  fs::create_directory(root / "real");
  fs::create_directory_symlink(root / "real", root / "linked");
  // A plain open of a fifo for reading blocks until a writer appears, so a reader that waited
  // would hang this test.
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);

  // A dangling link is a taken name, never a way to create its target.
  EXPECT_EQ(files->create_new((root / "dangling").string(), "x").value(), NewFileOutcome::kAlreadyThere);
  EXPECT_FALSE(fs::exists(root / "nowhere"));
  // Followed links; the dangling one is left out.
  EXPECT_EQ(names(files->list(root.string())), (std::vector<std::string>{"fifo 0", "linked/ 0", "real/ 0"}));
  // Refused at once rather than waiting for a writer.
  EXPECT_FALSE(files->read((root / "fifo").string(), 10).ok());
}

TEST(PosixFiles, a_file_not_fully_written_by_create_new_is_removed) {
  TempDir dir;
  auto files = make_linux_files();
  const std::string path = (dir.path() / "big").string();
  // Files may not grow past 1 byte: the write fails after the file exists.
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit tiny = old_limit;
  // Only the soft limit is lowered, so an unprivileged process can raise it again.
  tiny.rlim_cur = 1;
  // A write starting at the limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, write fails with EFBIG instead.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // Of the 18 bytes the first write stores 1, and the retry for the other 17 fails.
  auto created = files->create_new(path, "more than one byte");
  // The limit covers the whole process, so it is restored before an ASSERT can leave the test.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "File too large");
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace zarvel
