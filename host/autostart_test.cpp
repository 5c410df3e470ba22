/*
 * Runs the autostart functions against a fake platform whose executable path, existing files and
 * stored entry the tests set directly. A test calls a function or command and then checks its
 * answer or what the store now holds. Failures are scripted by operation name through `failing`,
 * while `drop_writes` lets a write succeed without being kept. Loops over cases reset what the
 * previous case may have left behind.
 */
#include "host/autostart.h"

#include <gtest/gtest.h>

#include "core/log_capture.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_platform.h"
#include "platform/json.h"

namespace zarvel {
namespace {

const char* kExe = "/opt/zarvel/zarvel-vurev";
// kExe in the form autostart_command must give it: quoted, one space, then the flag.
const char* kCommand = "\"/opt/zarvel/zarvel-vurev\" --autostart";

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override { fakes_.os.exe = kExe; }

  // Must be declared before `env_` and `entry_`, which are built from it. The tests change the
  // fakes after that and expect the functions to see the change through `env_`.
  FakePlatform fakes_;
  PlatformServices env_ = fakes_.services();
  FakeAutostartStore& entry_ = fakes_.autostart;
  LogCapture log_file_;
};

TEST_F(AutostartTest, command_quotes_the_executable_path) {
  Result<std::string> c = autostart_command(env_);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value(), kCommand);

  // Without a path there is no command, and the system's text comes back unchanged.
  fakes_.os.exe.reset();
  fakes_.os.exe_error = "No such file or directory";
  EXPECT_EQ(autostart_command(env_).error(), "No such file or directory");
}

// The desktop's entry is the truth: switched off or deleted in the
// desktop's own settings, it answers off.
TEST_F(AutostartTest, enabled_follows_the_desktops_entry) {
  // The command only has to be non-blank: autostart_enabled doesn't compare it with this
  // program's, so another command still counts as on. A failed read answers off, not an error.
  struct Case {
    const char* what;
    std::optional<AutostartEntry> entry;
    bool fail_read;
    bool enabled;
  };
  const Case cases[] = {
      {"our entry", AutostartEntry{kCommand, true}, false, true},
      {"another command", AutostartEntry{"\"/usr/bin/other\"", true}, false, true},
      {"switched off by the user", AutostartEntry{kCommand, false}, false, false},
      {"deleted by the user", std::nullopt, false, false},
      {"blank command", AutostartEntry{"  ", true}, false, false},
      {"unreadable", AutostartEntry{kCommand, true}, true, false},
  };
  for (const Case& c : cases) {
    entry_.entry = c.entry;
    // Failures stay set in the fake, so a failing read would otherwise carry over to any case
    // after it.
    entry_.failing.clear();
    if (c.fail_read) entry_.failing.insert("read");
    EXPECT_EQ(autostart_enabled(env_), c.enabled) << c.what;
  }
}

// The entry is written whole with its switch on, whatever switch was stored before.
TEST_F(AutostartTest, switching_on_writes_our_command_and_undoes_the_users_switch_off) {
  entry_.entry = AutostartEntry{kCommand, false};
  ASSERT_TRUE(set_autostart(env_, true).ok());
  EXPECT_EQ(entry_.entry, (AutostartEntry{kCommand, true}));
}

TEST_F(AutostartTest, switching_on_fails_with_the_reason) {
  fakes_.os.exe.reset();
  fakes_.os.exe_error = "no executable";
  EXPECT_EQ(set_autostart(env_, true).error(), "no executable");
  // The path is fetched before anything is written, so this failure leaves the store empty.
  EXPECT_EQ(entry_.entry, std::nullopt);

  fakes_.os.exe = kExe;
  entry_.failing.insert("write");
  EXPECT_EQ(set_autostart(env_, true).error(), "fake failure: write");

  // Written, but the desktop did not keep it.
  entry_.failing.clear();
  // The write itself succeeds here; only the read-back in set_autostart notices that there is no
  // entry.
  entry_.drop_writes = true;
  EXPECT_EQ(set_autostart(env_, true).error(), kAutostartNotKept);
}

TEST_F(AutostartTest, switching_off_deletes_the_entry_and_reports_a_failed_delete) {
  entry_.entry = AutostartEntry{kCommand, true};
  ASSERT_TRUE(set_autostart(env_, false).ok());
  EXPECT_EQ(entry_.entry, std::nullopt);
  ASSERT_TRUE(set_autostart(env_, false).ok()) << "already off";

  entry_.entry = AutostartEntry{kCommand, true};
  entry_.failing.insert("remove");
  EXPECT_EQ(set_autostart(env_, false).error(), "fake failure: remove");
}

// The steps build on each other: the store starts empty and answers false, the set command fills
// it, and the second get then answers true.
TEST_F(AutostartTest, commands_answer_through_the_entry) {
  FakeInvoke get = make_fake_invoke("autostart_get", Json::object());
  autostart_get(env_, get.invoke);
  EXPECT_EQ(get.resolver->value(), Json(false));

  FakeInvoke on = make_fake_invoke("autostart_set", Json{{"on", true}});
  autostart_set(env_, on.invoke);
  EXPECT_EQ(on.resolver->value(), Json(nullptr));

  FakeInvoke get2 = make_fake_invoke("autostart_get", Json::object());
  autostart_get(env_, get2.invoke);
  EXPECT_EQ(get2.resolver->value(), Json(true));

  entry_.drop_writes = true;
  // The entry kept from the earlier write would satisfy the read-back and let the command succeed,
  // so it has to go first.
  entry_.entry.reset();
  FakeInvoke fails = make_fake_invoke("autostart_set", Json{{"on", true}});
  autostart_set(env_, fails.invoke);
  EXPECT_EQ(fails.resolver->error_text(), kAutostartNotKept);
}

TEST_F(AutostartTest, repair_rewrites_only_a_stale_entry_and_keeps_the_users_switch) {
  const std::string other = "/home/u/old/zarvel-vurev";
  // An entry is left alone if it is blank or current, or if its program exists and it carries the
  // flag. With only quotes, stripping them leaves an empty path, which counts as a program that
  // doesn't exist, so the entry is rewritten.
  struct Case {
    const char* what;
    std::optional<AutostartEntry> stored;
    bool other_exists;
    bool rewritten;
  };
  const Case cases[] = {
      {"no entry: never created", std::nullopt, false, false},
      {"blank command", AutostartEntry{"   ", true}, false, false},
      {"current command", AutostartEntry{kCommand, true}, false, false},
      {"moved program", AutostartEntry{"\"" + other + "\" --autostart", true}, false, true},
      {"moved program, switched off", AutostartEntry{"\"" + other + "\" --autostart", false}, false, true},
      {"another copy with the flag", AutostartEntry{"\"" + other + "\" --autostart", true}, true, false},
      {"existing program without the flag", AutostartEntry{"\"" + other + "\"", true}, true, true},
      {"only quotes", AutostartEntry{"\"\"\"", true}, false, true},
  };
  for (const Case& c : cases) {
    entry_.entry = c.stored;
    // Emptied for each case, so that `other` exists only where the case says so.
    fakes_.os.paths.clear();
    if (c.other_exists) fakes_.os.paths.insert(other);

    repair_autostart_entry(env_);

    if (c.rewritten) {
      // The command is replaced but the switch is the stored one: an entry that was off stays off.
      EXPECT_EQ(entry_.entry, (AutostartEntry{kCommand, c.stored->enabled})) << c.what;
    } else {
      EXPECT_EQ(entry_.entry, c.stored) << c.what;
    }
  }
}

TEST_F(AutostartTest, repair_is_silent_when_it_cannot_work) {
  // No path is added to the fake, so this program counts as gone and a repair is due. What stops
  // it is first the unknown executable path, then the failing write.
  const AutostartEntry gone{"\"/gone/zarvel-vurev\" --autostart", true};
  entry_.entry = gone;
  fakes_.os.exe.reset();
  repair_autostart_entry(env_);
  EXPECT_EQ(entry_.entry, gone);

  fakes_.os.exe = kExe;
  entry_.failing.insert("write");
  repair_autostart_entry(env_);
  EXPECT_EQ(entry_.entry, gone);
  EXPECT_EQ(log_file_.text(), "");
}

}  // namespace
}  // namespace zarvel
