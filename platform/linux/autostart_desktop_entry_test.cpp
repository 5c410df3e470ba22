/*
 * Checks the desktop entry text in three ways: commands written and read back, fixed texts with
 * the desktop's switches in them, and the store working on files in a temporary folder. read_exec
 * decodes an Exec value independently of the program's own parser, so a mistake shared by its
 * writer and reader would still show.
 */
#include "platform/linux/autostart_desktop_entry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the text can be read back as
  // soon as this returns.
  std::ofstream(file, std::ios::binary) << text;
}

// An Exec value read back as the desktop entry rules say: the string escapes
// first, then the quoting (a backslash inside quotes takes the next
// character as it is), then the field codes' %%.
std::vector<std::string> read_exec(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      s += value[i];
      continue;
    }
    char n = value[++i];
    s += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
  }
  std::vector<std::string> args;
  std::string current;
  // A quote sets `have` as well, so that an empty pair still yields an argument.
  bool quoted = false, have = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      if (c == '\\' && i + 1 < s.size()) {
        current += s[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = have = true;
    } else if (c == ' ') {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(current);
  for (std::string& a : args) {
    // Each search starts one past the percent sign that was kept, so it isn't paired again: %%%%
    // loses its first sign, the search from 1 finds the next pair, and %% remains.
    for (size_t at = a.find("%%"); at != std::string::npos; at = a.find("%%", at + 1)) a.erase(at, 1);
  }
  return args;
}

TEST(AutostartDesktopEntryTest, exec_line_round_trips_every_path_the_rules_allow) {
  // The path that ends in a backslash is the delicate one: the closing quote follows it directly,
  // so split_run_command has to meet an even run of backslashes there or it would take that quote
  // as a literal one.
  for (std::string path : {"/usr/bin/zarvel-vurev", "/opt/my apps/z", "/tmp/a\"b/z", "/tmp/a\\\"b", "/tmp/back\\",
                           "/tmp/$HOME`x`;|&", "/tmp/100% sure", "/tmp/'single'", "/tmp/\xC3\xA9 \xE6\x97\xA5"}) {
    const std::string command = quote_run_argument(path) + " --autostart";
    EXPECT_EQ(split_run_command(command), (std::vector<std::string>{path, "--autostart"})) << command;
    std::optional<std::string> entry = autostart_desktop_entry(AutostartEntry{command, true});
    ASSERT_TRUE(entry) << path;
    // The newline and "Exec=" are six characters, so `at` is where the value starts; it runs to
    // the next newline.
    size_t at = entry->find("\nExec=") + 6;
    std::string exec = entry->substr(at, entry->find('\n', at) - at);
    EXPECT_EQ(read_exec(exec), (std::vector<std::string>{path, "--autostart"})) << exec;
    EXPECT_EQ(read_autostart_desktop_entry(*entry).command, command) << exec;
  }
}

TEST(AutostartDesktopEntryTest, exec_line_quotes_every_argument_that_needs_it_and_reads_back) {
  struct Case {
    std::string command;
    std::optional<std::string> exec;
  };
  // In these literals each backslash of the entry is written as two. In the third row the path's
  // own backslash becomes two by quoting and four by the string escape, while the dollar sign and
  // the backticks each get two in front. The first and fourth rows lose their quotes, as nothing
  // in those paths needs them.
  const Case cases[] = {
      {"\"/usr/bin/zarvel-vurev\" --autostart", "/usr/bin/zarvel-vurev --autostart"},
      {"\"/home/a b/zarvel\" --autostart", "\"/home/a b/zarvel\" --autostart"},
      {"\"/tmp/$x`y`\\z\" --autostart", "\"/tmp/\\\\$x\\\\`y\\\\`\\\\\\\\z\" --autostart"},
      {"\"/tmp/100%\" --autostart", "/tmp/100%% --autostart"},
      {"\"/tmp/a\nExec=evil\" --autostart", std::nullopt},
      {"\"\"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::string> entry = autostart_desktop_entry(AutostartEntry{c.command, true});
    if (!c.exec) {
      EXPECT_EQ(entry, std::nullopt) << c.command;
      continue;
    }
    ASSERT_TRUE(entry) << c.command;
    // The newlines on both sides make this match the whole Exec line and not just its beginning.
    EXPECT_NE(entry->find("\nExec=" + *c.exec + "\n"), std::string::npos) << *entry;
    // The command comes back exactly, even where the Exec line has no quotes, because
    // join_run_command quotes the program again.
    EXPECT_EQ(read_autostart_desktop_entry(*entry), (AutostartEntry{c.command, true})) << *entry;
  }
}

TEST(AutostartDesktopEntryTest, the_desktops_switches_turn_the_entry_off) {
  const std::string head = "[Desktop Entry]\nType=Application\nExec=/usr/bin/z --autostart\n";
  struct Case {
    std::string text;
    bool enabled;
  };
  // The last row has a comment ahead of the group, carriage returns at the line ends and blanks
  // around the equals signs, and must still be read as switched off.
  const Case cases[] = {
      {head, true},
      {head + "Hidden=true\n", false},
      {head + "Hidden=false\n", true},
      {head + "X-GNOME-Autostart-enabled=false\n", false},
      {head + "X-GNOME-Autostart-enabled=true\n", true},
      {head + "[Desktop Action x]\nHidden=true\n", true},  // another group's key
      {"# written by the desktop\r\n[Desktop Entry]\r\nExec = /usr/bin/z --autostart\r\nHidden = true\r\n", false},
  };
  for (const Case& c : cases) {
    AutostartEntry entry = read_autostart_desktop_entry(c.text);
    EXPECT_EQ(entry.enabled, c.enabled) << c.text;
    EXPECT_EQ(entry.command, "\"/usr/bin/z\" --autostart") << c.text;
  }
  // In both texts there are no usable arguments, so the command is never filled in.
  EXPECT_EQ(read_autostart_desktop_entry("[Desktop Entry]\nExec=\"/usr/bin/z\n").command, "")
      << "broken quoting";
  EXPECT_EQ(read_autostart_desktop_entry("[Desktop Entry]\nName=z\n").command, "") << "no Exec line";
}

TEST(XdgAutostartStoreTest, writes_reads_and_removes_the_file_in_the_autostart_folder) {
  TempDir dir;
  XdgAutostartStore store(dir.path() / "autostart");
  const std::filesystem::path file = dir.path() / "autostart" / kAutostartDesktopFileName;

  // The test has made no autostart folder yet, so these calls meet a missing folder as well as a
  // missing file, and neither may fail.
  ASSERT_TRUE(store.read().ok());
  EXPECT_EQ(store.read().value(), std::nullopt);
  EXPECT_TRUE(store.remove().ok()) << "no entry counts as removed";

  const AutostartEntry on{"\"/opt/my apps/zarvel-vurev\" --autostart", true};
  ASSERT_TRUE(store.write(on).ok());
  EXPECT_EQ(read_file_bytes(file),
            "[Desktop Entry]\nType=Application\nName=zarvel notch\n"
            "Exec=\"/opt/my apps/zarvel-vurev\" --autostart\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(store.read().value(), on);

  // Switched off in the desktop's settings, then written again by us.
  write_text(file, read_file_bytes(file) + "Hidden=true\n");
  // The added Hidden=true is enough, although X-GNOME-Autostart-enabled=true is still in the text.
  EXPECT_EQ(store.read().value(), (AutostartEntry{on.command, false}));
  ASSERT_TRUE(store.write(AutostartEntry{on.command, false}).ok());
  EXPECT_EQ(store.read().value(), (AutostartEntry{on.command, false}));

  // A control character cannot be written into an Exec line: refused, and
  // the entry already there is left as it was.
  for (std::string path : {std::string("/tmp/a\nExec=evil"), std::string("/tmp/bell\x07")}) {
    Status written = store.write(AutostartEntry{quote_run_argument(path) + " --autostart", true});
    ASSERT_FALSE(written.ok()) << path;
    EXPECT_EQ(written.error(), kAutostartCommandNotWritable);
    // write() returns before it reaches write_file_atomically, so the earlier entry is still there
    // to read.
    EXPECT_EQ(store.read().value(), (AutostartEntry{on.command, false})) << path;
  }
  ASSERT_TRUE(store.remove().ok());
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace zarvel
