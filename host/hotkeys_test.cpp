#include "host/hotkeys.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/dispatch.h"
#include "host/log_capture.h"
#include "host/state.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_hotkeys.h"

namespace zarvel {
namespace {

class HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_HOTKEYS.store(false);
    HOTKEY_THREAD_ID.store(0);
  }
  void TearDown() override {
    APP_HOTKEYS.store(false);
    HOTKEY_THREAD_ID.store(0);
    set_hotkey_message_poster(nullptr);
  }
  static void set_app_hotkeys(bool on) {
    FakeInvoke command = make_fake_invoke("set_app_hotkeys", Json{{"on", on}});
    ASSERT_TRUE(dispatch_command(command.invoke));
    ASSERT_EQ(command.resolver->value(), Json(nullptr));
  }
  static int count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  FakeHotkeySystem hotkeys_;
  FakeApp app_;
  LogCapture log_file_;
};

TEST_F(HotkeysTest, presses_become_hotkey_events_and_other_ids_are_ignored) {
  for (uint64_t id : {1, 11, 13, 19, 10, 20, 0, 2, 1}) hotkeys_.press(id);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);

  EXPECT_EQ(app_.payloads_of("hotkey"),
            (std::vector<std::string>{"\"toggle\"", "\"app-1\"", "\"app-3\"", "\"app-9\"", "\"toggle\""}));
  EXPECT_EQ(app_.emitted_snapshot().size(), 5u);
  EXPECT_EQ(HOTKEY_THREAD_ID.load(), FakeHotkeySystem::kThreadId);
}

TEST_F(HotkeysTest, ctrl_alt_space_is_registered_once_without_repeat) {
  std::thread t([&] { run_hotkey_thread(app_, hotkeys_); });
  while (HOTKEY_THREAD_ID.load() == 0) std::this_thread::yield();
  auto reg = hotkeys_.registered();
  hotkeys_.close();
  t.join();
  ASSERT_EQ(reg.size(), 1u);  // the digits are off at start
  EXPECT_EQ(reg[1], (std::pair<uint32_t, uint32_t>{0x4003, 0x20}));
  EXPECT_EQ(log_file_.text(), "");
}

TEST_F(HotkeysTest, a_taken_ctrl_alt_space_is_logged_and_the_thread_goes_on) {
  hotkeys_.take(kVkSpace);
  APP_HOTKEYS.store(true);
  hotkeys_.press(12);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);
  EXPECT_EQ(log_file_.text(), "hotkey: Ctrl+Alt+Space is already used by another app\n");
  EXPECT_EQ(app_.payloads_of("hotkey"), std::vector<std::string>{"\"app-2\""});
}

TEST_F(HotkeysTest, digits_register_once_and_unregister_all_nine) {
  hotkeys_.take('3');
  hotkeys_.take('7');
  auto queue = hotkeys_.open_thread_queue();
  ASSERT_TRUE(queue.ok());
  bool registered = false;

  register_app_hotkeys(*queue.value(), true, registered);
  register_app_hotkeys(*queue.value(), true, registered);
  EXPECT_TRUE(registered);
  EXPECT_EQ(count(hotkeys_.calls(), "register "), 9);
  EXPECT_EQ(hotkeys_.registered().size(), 7u);
  for (int id : {11, 12, 14, 15, 16, 18, 19}) {
    EXPECT_EQ(hotkeys_.registered()[id], (std::pair<uint32_t, uint32_t>{0x4003, 0x30u + id - 10}));
  }
  EXPECT_EQ(log_file_.text(), "hotkey: Ctrl+Alt+[3, 7] already used by another app\n");

  register_app_hotkeys(*queue.value(), false, registered);
  register_app_hotkeys(*queue.value(), false, registered);
  EXPECT_FALSE(registered);
  EXPECT_EQ(count(hotkeys_.calls(), "unregister "), 9);  // the two failed digits too
  EXPECT_TRUE(hotkeys_.registered().empty());
}

TEST_F(HotkeysTest, wanted_state_follows_the_command_before_and_after_the_thread_starts) {
  set_app_hotkeys(true);  // before the thread: picked up from APP_HOTKEYS
  std::thread t([&] { run_hotkey_thread(app_, hotkeys_); });
  while (hotkeys_.registered().size() < 10) std::this_thread::yield();
  set_app_hotkeys(false);
  set_app_hotkeys(true);
  set_app_hotkeys(true);
  hotkeys_.close();
  t.join();
  // Registered at start, off once, on once; the repeated "on" changes nothing.
  EXPECT_EQ(count(hotkeys_.calls(), "register 1"), 1 + 9 + 9);
  EXPECT_EQ(count(hotkeys_.calls(), "unregister "), 9);
}

TEST_F(HotkeysTest, a_request_racing_the_thread_start_is_never_lost) {
  for (int round = 0; round < 300; ++round) {
    FakeHotkeySystem hotkeys;
    FakeApp app;
    APP_HOTKEYS.store(false);
    HOTKEY_THREAD_ID.store(0);
    std::thread t([&] { run_hotkey_thread(app, hotkeys); });
    std::thread command([&] { set_app_hotkeys(true); });
    command.join();
    while (HOTKEY_THREAD_ID.load() == 0) std::this_thread::yield();
    // Every digit is registered once the queue has been drained.
    hotkeys.close();
    t.join();
    EXPECT_EQ(count(hotkeys.calls(), "register 1"), 1 + 9) << "round " << round;
    EXPECT_EQ(count(hotkeys.calls(), "unregister "), 0) << "round " << round;
    if (HasFailure()) break;
  }
}

TEST_F(HotkeysTest, no_queue_means_no_thread) {
  hotkeys_.fail_open(true);
  run_hotkey_thread(app_, hotkeys_);
  EXPECT_EQ(HOTKEY_THREAD_ID.load(), 0u);
}

TEST_F(HotkeysTest, a_failed_emit_is_dropped) {
  app_.fail_emit = true;
  hotkeys_.press(1);
  hotkeys_.press(1);
  hotkeys_.close();
  run_hotkey_thread(app_, hotkeys_);
  EXPECT_TRUE(app_.emitted_snapshot().empty());
}

}  // namespace
}  // namespace zarvel
