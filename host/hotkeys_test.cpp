/*
 * Runs the hotkey thread's body directly on the test's thread against a fake hotkey system, so
 * that each scenario plays out in a fixed order. Presses are queued beforehand, or a hook acts
 * when the queue opens or runs idle, and closing the system lets `run_hotkey_thread` return. The
 * tests then read the emitted events, the recorded register and unregister calls and the log.
 * State changes go through the real command dispatcher, which shares the same fake.
 */
#include "host/hotkeys.h"

#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "core/log_capture.h"
#include "core/state.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_platform.h"
#include "platform/json.h"

namespace zarvel {
namespace {

class HotkeysTest : public ::testing::Test {
 protected:
  // `APP_HOTKEYS` is a process-wide flag, so it is cleared on both sides of each test to keep one
  // test's wanted state out of the next.
  void SetUp() override { APP_HOTKEYS.store(false); }
  void TearDown() override { APP_HOTKEYS.store(false); }

  // The command, as the page sends it, on the same hotkey system.
  void set_app_hotkeys(bool on) {
    FakeInvoke command = make_fake_invoke("set_app_hotkeys", Json{{"on", on}});
    ASSERT_TRUE(dispatch_command(env_, command.invoke));
    ASSERT_EQ(command.resolver->value(), Json(nullptr));
  }
  static int count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    // A match must start at position 0, so "register " does not count the "unregister " calls.
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  FakePlatform fakes_;
  // Built from `fakes_`, which must therefore be declared before it.
  PlatformServices env_ = fakes_.services();
  FakeHotkeySystem& hotkeys_ = fakes_.hotkeys;
  FakeApp app_;
  LogCapture log_file_;
};

TEST_F(HotkeysTest, presses_become_hotkey_events_and_other_ids_are_ignored) {
  // Ids 10 and 20 lie just outside the range 11 to 19, and 0 and 2 surround the toggle's id 1. The
  // digit is the id less 10, so 13 becomes app-3.
  for (int id : {1, 11, 13, 19, 10, 20, 0, 2, 1}) hotkeys_.press(id);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);

  // Payloads are JSON text, hence the quotes inside each string.
  EXPECT_EQ(app_.payloads_of("hotkey"),
            (std::vector<std::string>{"\"toggle\"", "\"app-1\"", "\"app-3\"", "\"app-9\"", "\"toggle\""}));
  EXPECT_EQ(app_.emitted_snapshot().size(), 5u);
}

TEST_F(HotkeysTest, ctrl_alt_space_is_registered_once_without_repeat) {
  std::map<int, std::pair<uint32_t, uint32_t>> at_start;
  // The registrations are copied inside the hook, while the loop still runs, and closing then ends
  // it.
  hotkeys_.on_idle = [&] {
    at_start = hotkeys_.registered();
    hotkeys_.close();
  };
  run_hotkey_thread(app_, hotkeys_);
  ASSERT_EQ(at_start.size(), 1u);  // the digits are off at start
  EXPECT_EQ(at_start[1], (std::pair<uint32_t, uint32_t>{kModAlt | kModControl | kModNoRepeat, kKeySpace}));
  EXPECT_EQ(log_file_.text(), "");
}

TEST_F(HotkeysTest, a_taken_ctrl_alt_space_is_logged_and_the_thread_goes_on) {
  hotkeys_.take(kKeySpace);
  APP_HOTKEYS.store(true);
  hotkeys_.press(12);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);
  // The exact text also shows that the nine digits registered without a complaint of their own.
  EXPECT_EQ(log_file_.text(), "hotkey: Ctrl+Alt+Space is already used by another app\n");
  EXPECT_EQ(app_.payloads_of("hotkey"), std::vector<std::string>{"\"app-2\""});
}

TEST_F(HotkeysTest, digits_register_once_and_unregister_all_nine) {
  hotkeys_.take('3');
  hotkeys_.take('7');
  auto queue = hotkeys_.open_queue();
  ASSERT_TRUE(queue.ok());
  bool registered = false;

  register_app_hotkeys(*queue.value(), true, registered);
  // The repeat returns early because `registered` already equals the wanted state, so the count
  // stays at nine attempts and the two taken digits are not tried again.
  register_app_hotkeys(*queue.value(), true, registered);
  EXPECT_TRUE(registered);
  EXPECT_EQ(count(hotkeys_.calls(), "register "), 9);
  EXPECT_EQ(hotkeys_.registered().size(), 7u);
  for (int id : {11, 12, 14, 15, 16, 18, 19}) {
    // The key is the digit's character: id 14 gives '0' + 4, which is '4'.
    EXPECT_EQ(hotkeys_.registered()[id], (std::pair<uint32_t, uint32_t>{kHotkeyModifiers, '0' + id - 10u}));
  }
  EXPECT_EQ(log_file_.text(), "hotkey: Ctrl+Alt+[3, 7] already used by another app\n");

  register_app_hotkeys(*queue.value(), false, registered);
  register_app_hotkeys(*queue.value(), false, registered);
  EXPECT_FALSE(registered);
  EXPECT_EQ(count(hotkeys_.calls(), "unregister "), 9);  // the two failed digits too
  EXPECT_TRUE(hotkeys_.registered().empty());
}

TEST_F(HotkeysTest, wanted_state_changes_while_running_register_and_unregister_once) {
  set_app_hotkeys(true);  // before the thread: picked up from APP_HOTKEYS
  hotkeys_.on_idle = [&] {
    hotkeys_.on_idle = nullptr;
    set_app_hotkeys(false);
    set_app_hotkeys(true);
    set_app_hotkeys(true);
    hotkeys_.close();
  };
  // The prefix "register 1" matches id 1 as well as 11 to 19, so the toggle adds one to each count
  // of nine digits.
  run_hotkey_thread(app_, hotkeys_);
  // Registered at start, off once, on once; the repeated "on" changes nothing.
  EXPECT_EQ(count(hotkeys_.calls(), "register 1"), 1 + 9 + 9);
  EXPECT_EQ(count(hotkeys_.calls(), "unregister "), 9);
}

// The command can land at any point of the thread's start-up: before its
// queue exists (only the flag can carry it), between the queue's opening and
// the thread's reading of the flag (both carry it), or once the thread waits
// (only the wake carries it). Each ordering must end with the digits on.
TEST_F(HotkeysTest, a_request_at_any_point_of_the_thread_start_is_never_lost) {
  enum class When { kBeforeTheQueue, kRightAfterTheQueueOpens, kOnceTheThreadWaits };
  for (When when : {When::kBeforeTheQueue, When::kRightAfterTheQueueOpens, When::kOnceTheThreadWaits}) {
    FakePlatform fakes;
    // `set_app_hotkeys` dispatches through `env_`, so it has to point at this round's fakes;
    // otherwise the command would wake the fixture's own hotkey system.
    env_ = fakes.services();
    FakeHotkeySystem& hotkeys = fakes.hotkeys;
    APP_HOTKEYS.store(false);
    if (when == When::kBeforeTheQueue) set_app_hotkeys(true);
    if (when == When::kRightAfterTheQueueOpens) hotkeys.on_open = [&] { set_app_hotkeys(true); };
    bool waited = false;
    hotkeys.on_idle = [&] {
      // The first idle moment sends the command and the next one closes the queue, which gives the
      // thread a turn to handle the wake in between.
      if (when == When::kOnceTheThreadWaits && !waited) {
        waited = true;
        set_app_hotkeys(true);
      } else {
        hotkeys.close();
      }
    };
    FakeApp app;
    run_hotkey_thread(app, hotkeys);
    // When both the flag and the wake carry the request, the second is a repeat that
    // `register_app_hotkeys` ignores, so the count is ten in every ordering.
    EXPECT_EQ(count(hotkeys.calls(), "register 1"), 1 + 9) << static_cast<int>(when);
    EXPECT_EQ(count(hotkeys.calls(), "unregister "), 0) << static_cast<int>(when);
  }
}

TEST_F(HotkeysTest, no_queue_means_no_registration) {
  hotkeys_.fail_open(true);
  run_hotkey_thread(app_, hotkeys_);
  EXPECT_TRUE(hotkeys_.calls().empty());
}

TEST_F(HotkeysTest, a_failed_emit_is_dropped) {
  app_.fail_emit = true;
  hotkeys_.press(1);
  // A second press follows the failed one, so the loop has to carry on after an emit that did not
  // work.
  hotkeys_.press(1);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);
  EXPECT_TRUE(app_.emitted_snapshot().empty());
}

}  // namespace
}  // namespace zarvel
