// The reader script run for real by bash over a fixture backlight folder.
#include "platform/linux/backlight_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The next whole line of the child's output; empty at its end.
std::string next_line(ByteStream& out, std::string& pending) {
  for (;;) {
    size_t nl = pending.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending.substr(0, nl);
      // What follows the newline stays in `pending` for the next call, as one read may bring
      // several lines or only part of one.
      pending.erase(0, nl + 1);
      return line;
    }
    char buf[256];
    auto got = out.read(buf, sizeof buf);
    // A read error counts as the end too, and a last piece without a newline is dropped.
    if (!got.ok() || got.value() == 0) return "";
    pending.append(buf, got.value());
  }
}

TEST(BacklightReader, writes_the_percentage_on_change_and_ends_when_stopped) {
  TempDir dir;
  write(dir.path() / "intel_backlight" / "max_brightness", "1200\n");
  write(dir.path() / "intel_backlight" / "brightness", "600\n");
  BacklightReaderLauncher launcher(dir.path());
  // The test's own id serves as the parent: it lives throughout, so the script runs until it is
  // told to stop.
  auto started = launcher.start(static_cast<uint32_t>(getpid()));
  ASSERT_TRUE(started.ok()) << started.error();
  std::string pending;
  // The script adds half the maximum before dividing: (600 * 100 + 600) / 1200 is 50.5, cut to 50.
  EXPECT_EQ(next_line(*started.value().output, pending), "50");
  write(dir.path() / "intel_backlight" / "brightness", "1200\n");
  EXPECT_EQ(next_line(*started.value().output, pending), "100");
  ASSERT_TRUE(started.value().child->terminate().ok());
  // Once the signal has ended bash, nothing holds the writing end and the read comes back empty.
  EXPECT_EQ(next_line(*started.value().output, pending), "");
}

TEST(BacklightReader, no_backlight_is_minus_one) {
  TempDir dir;
  BacklightReaderLauncher launcher(dir.path() / "none");
  auto started = launcher.start(static_cast<uint32_t>(getpid()));
  ASSERT_TRUE(started.ok());
  std::string pending;
  // The script's last printed value starts at -2, so even a first result of -1 counts as a change
  // and is written.
  EXPECT_EQ(next_line(*started.value().output, pending), "-1");
  (void)started.value().child->terminate();
}

TEST(BacklightReader, ends_by_itself_when_the_parent_is_gone) {
  TempDir dir;
  // A child that exits at once and is then waited for leaves an id with no process behind it. The
  // script's first kill -0 fails on it, so the script ends without printing a line.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  int status = 0;
  waitpid(gone, &status, 0);
  BacklightReaderLauncher launcher(dir.path());
  auto started = launcher.start(static_cast<uint32_t>(gone));
  ASSERT_TRUE(started.ok());
  std::string pending;
  EXPECT_EQ(next_line(*started.value().output, pending), "");
}

}  // namespace
}  // namespace zarvel
