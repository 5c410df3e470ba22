#include "host/autostart.h"

#include <gtest/gtest.h>

#include <set>

#include "host/log_capture.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_registry.h"
#include "platform/utf16.h"

namespace zarvel {
namespace {

using namespace std::string_literals;

constexpr uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7;
const char* kExe = "C:\\Apps\\zarvel-vurev.exe";
const char* kCommand = "\"C:\\Apps\\zarvel-vurev.exe\" --autostart";

std::vector<uint8_t> utf16(const std::string& text, bool nul = true) {
  std::vector<uint8_t> d = utf8_to_utf16le(text);
  if (nul) d.insert(d.end(), {0, 0});
  return d;
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.registry = &reg_;
    env_.executable_path = [this]() -> Result<std::string> {
      if (!exe_error_.empty()) return Error{exe_error_};
      return std::string(kExe);
    };
    env_.path_exists = [this](const std::string& p) {
      asked_paths_.push_back(p);
      return existing_.count(p) > 0;
    };
    set_autostart_env_for_testing(&env_);
  }
  void TearDown() override { set_autostart_env_for_testing(nullptr); }

  void put_run(uint32_t type, std::vector<uint8_t> data) {
    reg_.put(kRunKeyPath, kAutostartValueName, {type, std::move(data)});
  }
  void put_approved(std::vector<uint8_t> data) {
    reg_.put(kStartupApprovedRunKeyPath, kAutostartValueName, {kBinary, std::move(data)});
  }
  std::optional<RegistryValue> run() { return reg_.value(kRunKeyPath, kAutostartValueName); }
  std::optional<RegistryValue> approved() {
    return reg_.value(kStartupApprovedRunKeyPath, kAutostartValueName);
  }
  int writes() {
    int n = 0;
    for (const auto& c : reg_.calls()) n += c.rfind("set ", 0) == 0 || c.rfind("delete ", 0) == 0;
    return n;
  }

  FakeRegistry reg_;
  AutostartEnv env_;
  std::string exe_error_;
  std::set<std::string> existing_;
  std::vector<std::string> asked_paths_;
  LogCapture log_file_;
};

TEST_F(AutostartTest, command_quotes_the_executable_path) {
  Result<std::string> c = autostart_command();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value(), kCommand);
  EXPECT_EQ(c.value().size(), 38u);

  exe_error_ = "The system cannot find the path specified.";
  EXPECT_EQ(autostart_command().error(), exe_error_);
}

TEST_F(AutostartTest, run_value_is_read_by_type) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    std::optional<std::string> want;
  };
  std::vector<uint8_t> odd = utf16("ab", false);
  odd.push_back('c');
  std::vector<uint8_t> lone = utf16("a", false);
  lone.insert(lone.end(), {0x00, 0xD8});  // an unpaired high surrogate
  const Case cases[] = {
      {"string", kSz, utf16(kCommand), std::string(kCommand)},
      {"several trailing nuls", kSz, utf16("x\0\0"s), std::string("x")},
      {"expand string is not expanded", kExpandSz, utf16("%APPDATA%\\z.exe"),
       std::string("%APPDATA%\\z.exe")},
      {"multi string joined by line feeds", kMultiSz, utf16("one\0two\0\0"s), std::string("one\ntwo")},
      {"dword counts as none", kDword, {1, 0, 0, 0}, std::nullopt},
      {"binary counts as none", kBinary, utf16("x"), std::nullopt},
      {"blank counts as none", kSz, utf16(" \t "), std::nullopt},
      {"empty counts as none", kSz, {}, std::nullopt},
      {"odd trailing byte ignored", kSz, odd, std::string("ab")},
      {"unpaired surrogate replaced", kSz, lone, std::string("a\xEF\xBF\xBD")},
      {"not trimmed", kSz, utf16(" a "), std::string(" a ")},
  };
  for (const auto& c : cases) {
    put_run(c.type, c.data);
    EXPECT_EQ(read_run_value(), c.want) << c.what;
  }
}

TEST_F(AutostartTest, run_value_missing_or_unreadable_is_none) {
  EXPECT_EQ(read_run_value(), std::nullopt);  // no key at all
  reg_.create_key(kRunKeyPath);
  EXPECT_EQ(read_run_value(), std::nullopt);  // no value
  put_run(kSz, utf16(kCommand));
  reg_.fail("get", kRunKeyPath);
  EXPECT_EQ(read_run_value(), std::nullopt);
  reg_.clear_failures();
  reg_.fail("open_read", kRunKeyPath);
  EXPECT_EQ(read_run_value(), std::nullopt);
}

TEST_F(AutostartTest, enabled_follows_the_first_startup_approved_byte) {
  EXPECT_FALSE(autostart_enabled());  // fresh system
  put_run(kSz, utf16(kCommand));
  EXPECT_TRUE(autostart_enabled());  // no StartupApproved key
  struct Case {
    std::vector<uint8_t> data;
    bool want;
  };
  const Case cases[] = {
      {{}, true}, {{0x02, 0, 0}, true}, {{0x03, 0, 0}, false}, {{0x06}, true}, {{0x01}, false}};
  for (const auto& c : cases) {
    put_approved(c.data);
    EXPECT_EQ(autostart_enabled(), c.want) << (c.data.empty() ? -1 : c.data[0]);
  }
  reg_.fail("get", kStartupApprovedRunKeyPath);
  EXPECT_TRUE(autostart_enabled());
  reg_.fail("open_read", kStartupApprovedRunKeyPath);
  EXPECT_TRUE(autostart_enabled());
  put_run(kDword, {1, 0, 0, 0});
  EXPECT_FALSE(autostart_enabled());
}

TEST_F(AutostartTest, switching_on_writes_both_values_and_undoes_a_desktop_switch_off) {
  put_run(kSz, utf16(kCommand));
  put_approved({0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // the user switched it off
  EXPECT_FALSE(autostart_enabled());

  ASSERT_TRUE(set_autostart(true).ok());
  EXPECT_TRUE(autostart_enabled());
  EXPECT_EQ(run(), (RegistryValue{kSz, utf16(kCommand)}));
  EXPECT_EQ(run()->data.size(), 2u * 39);
  EXPECT_EQ(approved(), (RegistryValue{kBinary, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(log_file_.text(), "");
}

TEST_F(AutostartTest, switching_on_fails_with_the_system_text_and_changes_nothing) {
  reg_.fail("open_all", kRunKeyPath);
  EXPECT_EQ(set_autostart(true).error(), std::string("fake failure: open_all ") + kRunKeyPath);
  EXPECT_FALSE(reg_.has_key(kRunKeyPath));

  reg_.clear_failures();
  exe_error_ = "no executable";
  EXPECT_EQ(set_autostart(true).error(), "no executable");
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(writes(), 0);

  exe_error_.clear();
  reg_.fail("set", kRunKeyPath);
  EXPECT_EQ(set_autostart(true).error(), std::string("fake failure: set ") + kRunKeyPath);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(approved(), std::nullopt);
}

TEST_F(AutostartTest, startup_approved_failures_are_logged_or_skipped_then_checked) {
  // Write failure: logged, and with no earlier switch-off the entry counts.
  reg_.fail("set", kStartupApprovedRunKeyPath);
  EXPECT_TRUE(set_autostart(true).ok());
  EXPECT_EQ(log_file_.text(), std::string("autostart: StartupApproved: fake failure: set ") +
                                  kStartupApprovedRunKeyPath + "\n");

  // A switch-off that cannot be overwritten: the check rejects, the Run
  // value stays.
  put_approved({0x03});
  EXPECT_EQ(set_autostart(true).error(), kAutostartNotKept);
  EXPECT_EQ(run(), (RegistryValue{kSz, utf16(kCommand)}));

  // Key cannot be created: nothing logged.
  reg_.clear_failures();
  reg_.fail("open_all", kStartupApprovedRunKeyPath);
  log_file_.clear();
  EXPECT_EQ(set_autostart(true).error(), kAutostartNotKept);
  EXPECT_EQ(log_file_.text(), "");
}

TEST_F(AutostartTest, switching_off_removes_both_values_and_ignores_what_fails_after_opening) {
  EXPECT_TRUE(set_autostart(false).ok());  // nothing registered
  EXPECT_EQ(run(), std::nullopt);

  ASSERT_TRUE(set_autostart(true).ok());
  ASSERT_TRUE(set_autostart(false).ok());
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(approved(), std::nullopt);
  EXPECT_FALSE(autostart_enabled());

  ASSERT_TRUE(set_autostart(true).ok());
  reg_.fail("delete", kRunKeyPath);
  reg_.fail("open_write", kStartupApprovedRunKeyPath);
  EXPECT_TRUE(set_autostart(false).ok());

  reg_.fail("open_all", kRunKeyPath);
  EXPECT_EQ(set_autostart(false).error(), std::string("fake failure: open_all ") + kRunKeyPath);
}

TEST_F(AutostartTest, switching_off_never_creates_the_startup_approved_key) {
  ASSERT_TRUE(set_autostart(false).ok());
  EXPECT_FALSE(reg_.has_key(kStartupApprovedRunKeyPath));
}

TEST_F(AutostartTest, command_bodies_answer_the_invoke) {
  FakeInvoke get = make_fake_invoke("autostart_get", Json::object());
  autostart_get(get.invoke);
  EXPECT_EQ(get.resolver->value(), Json(false));

  FakeInvoke on = make_fake_invoke("autostart_set", Json{{"on", true}});
  autostart_set(on.invoke);
  EXPECT_EQ(on.resolver->value(), Json(nullptr));
  EXPECT_TRUE(on.resolver->rejected.empty());

  FakeInvoke get2 = make_fake_invoke("autostart_get", Json::object());
  autostart_get(get2.invoke);
  EXPECT_EQ(get2.resolver->value(), Json(true));

  put_approved({0x01});
  reg_.fail("set", kStartupApprovedRunKeyPath);
  FakeInvoke fails = make_fake_invoke("autostart_set", Json{{"on", true}});
  autostart_set(fails.invoke);
  EXPECT_EQ(fails.resolver->error_text(), kAutostartNotKept);
}

TEST_F(AutostartTest, repair_rewrites_only_a_stale_entry) {
  const std::string other = "D:\\Other\\zarvel-vurev.exe";
  struct Case {
    const char* what;
    std::optional<RegistryValue> stored;
    bool other_exists;
    bool rewritten;
    std::optional<std::string> asked;  // the path looked up, when one is
  };
  const Case cases[] = {
      {"no value", std::nullopt, false, false, std::nullopt},
      {"blank value", RegistryValue{kSz, utf16("   ")}, false, false, std::nullopt},
      {"dword value", RegistryValue{kDword, {1, 0, 0, 0}}, false, false, std::nullopt},
      {"current command", RegistryValue{kSz, utf16(kCommand)}, false, false, std::nullopt},
      {"moved program", RegistryValue{kSz, utf16("\"" + other + "\" --autostart")}, false, true, other},
      {"another copy with the flag", RegistryValue{kSz, utf16("\"" + other + "\" --autostart")}, true,
       false, other},
      {"existing program without the flag", RegistryValue{kSz, utf16("\"" + other + "\"")}, true, true,
       other},
      {"only quotes", RegistryValue{kSz, utf16("\"\"\"")}, false, true, std::nullopt},
      {"unquoted path", RegistryValue{kSz, utf16(other + " --autostart")}, false, true,
       other + " --autostart"},
      {"blanks and doubled quotes around the path",
       RegistryValue{kSz, utf16(" \"\"" + other + " \" --autostart ")}, true, false, other},
  };
  for (const auto& c : cases) {
    FakeRegistry fresh;
    env_.registry = &fresh;
    if (c.stored) fresh.put(kRunKeyPath, kAutostartValueName, *c.stored);
    existing_.clear();
    if (c.other_exists) existing_.insert(other);
    asked_paths_.clear();

    repair_autostart_entry();

    std::optional<RegistryValue> after = fresh.value(kRunKeyPath, kAutostartValueName);
    if (c.rewritten) {
      EXPECT_EQ(after, (RegistryValue{kSz, utf16(kCommand)})) << c.what;
    } else {
      EXPECT_EQ(after, c.stored) << c.what;
    }
    EXPECT_EQ(asked_paths_, c.asked ? std::vector<std::string>{*c.asked} : std::vector<std::string>{})
        << c.what;
    EXPECT_FALSE(fresh.has_key(kStartupApprovedRunKeyPath)) << c.what;
  }
}

TEST_F(AutostartTest, repair_is_silent_when_it_cannot_work) {
  put_run(kSz, utf16("\"D:\\gone.exe\" --autostart"));
  exe_error_ = "no executable";
  repair_autostart_entry();
  EXPECT_EQ(read_run_value(), std::string("\"D:\\gone.exe\" --autostart"));

  exe_error_.clear();
  reg_.fail("set", kRunKeyPath);
  repair_autostart_entry();
  EXPECT_EQ(read_run_value(), std::string("\"D:\\gone.exe\" --autostart"));
  EXPECT_EQ(log_file_.text(), "");
}

}  // namespace
}  // namespace zarvel
