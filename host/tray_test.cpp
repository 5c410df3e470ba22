/*
 * Builds the tray against a fake application, then calls the handlers stored in the recorded spec
 * the way the framework would, and checks what went to the page, the log and the exit list. Retry
 * threads are not started: their bodies are kept so that a test runs them in its own thread, with
 * a fake clock in place of the waits. The errors a test puts in `tray_results` are used up one per
 * build attempt, and once they run out the build succeeds.
 */
#include "host/tray.h"

#include <gtest/gtest.h>

#include "core/event_cache.h"
#include "core/exit.h"
#include "core/log_capture.h"
#include "platform/fake/fake_child_process.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_framework.h"
#include "platform/json.h"

namespace zarvel {
namespace {

class TrayTest : public ::testing::Test {
 protected:
  // The event cache is shared by the whole process, and a field update is merged into what it
  // holds. Without clearing it, an "env" left by another test would show up in the exact payloads
  // compared here.
  TrayTest() { clear_event_cache_for_testing(); }
  ~TrayTest() override { clear_event_cache_for_testing(); }

  // Fits tests with a single successful build. The test that loses and rebuilds the icon reads
  // `trays_built` itself, since the list grows with each rebuild.
  const TraySpec& built() {
    EXPECT_EQ(app_->trays_built.size(), 1u);
    return app_->trays_built.front();
  }

  std::shared_ptr<FakeApp> app_ = std::make_shared<FakeApp>();
  LogCapture log_file_;
  FakeClock clock_;
  // Retry threads wait here until the test runs them.
  std::vector<std::function<void()>> threads_;
  // Reports success without running the body, so `on_tray_lost` returns while the retry is still
  // pending and the test decides when it runs.
  TrayRetry retry_{&clock_, [this](std::function<void()> body) {
                     threads_.push_back(std::move(body));
                     return Status::Ok();
                   }};
};

TEST_F(TrayTest, icon_carries_its_id_tooltip_menu_and_the_window_icon) {
  app_->icon = RgbaImage{1, 1, {1, 2, 3, 4}};
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  const TraySpec& spec = built();
  EXPECT_EQ(spec.id, "main-tray");
  EXPECT_EQ(spec.tooltip, "zarvel notch");
  std::vector<std::string> menu;
  // Flattens each entry to one string, so a single comparison covers order, ids, labels and the
  // place of the separator.
  for (const auto& e : spec.menu) menu.push_back(e.separator ? "---" : e.id + ":" + e.label);
  EXPECT_EQ(menu, (std::vector<std::string>{"open:Open notch", "settings:Settings",
                                            "pause:Pause / resume notch", "reload:Reload view",
                                            "updates:Check for updates", "---", "quit:Quit"}));
  ASSERT_TRUE(spec.icon);
  EXPECT_EQ(spec.icon->pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(spec.on_menu && spec.on_icon);
}

TEST_F(TrayTest, without_a_window_icon_none_is_set_and_a_failure_is_returned) {
  // One error for the first attempt only; the second build finds the list empty and succeeds. No
  // icon was given to the application, so the spec must carry none.
  app_->tray_results = {Error{"no tray host"}};
  EXPECT_EQ(build_tray(app_, retry_).error(), "no tray host");
  EXPECT_TRUE(app_->trays_built.empty());
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  EXPECT_FALSE(built().icon);
}

TEST_F(TrayTest, the_page_learns_of_the_tray_once_it_is_shown) {
  // Puts a field in the cached "env" first, to show that the tray's field is added beside "admin"
  // rather than replacing the object. The failed build in between must leave the event unsent.
  emit_cached(app_, "env", Json{{"admin", false}});
  app_->tray_results = {Error{"no tray host"}};
  ASSERT_FALSE(build_tray(app_, retry_).ok());
  EXPECT_EQ(app_->payloads_of("env"), std::vector<std::string>{R"({"admin":false})"});
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  EXPECT_EQ(app_->payloads_of("env"), (std::vector<std::string>{R"({"admin":false})", R"({"admin":false,"tray":true})"}));
}

TEST_F(TrayTest, menu_choices_reach_the_page_except_reload_and_quit) {
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  // Ids are matched exactly: "Quit" with a capital is not the quit entry, so it is passed on to
  // the page like any other id and no exit code is recorded. "reload" becomes a script in the
  // window and is therefore absent from the payloads.
  for (const char* id : {"open", "settings", "pause", "updates", "reload", "Quit"}) built().on_menu(id);
  EXPECT_EQ(app_->payloads_of("tray"), (std::vector<std::string>{"\"open\"", "\"settings\"", "\"pause\"",
                                                                  "\"updates\"", "\"Quit\""}));
  EXPECT_EQ(app_->window->scripts, std::vector<std::string>{"location.reload()"});
  EXPECT_TRUE(app_->exit_codes.empty());
}

TEST_F(TrayTest, reload_without_a_window_or_a_failing_script_does_nothing) {
  // Two separate ways to fail: first the window is there but its script call fails, then there is
  // no window at all. Neither may crash or send the choice to the page instead.
  app_->window->failing = {"eval"};
  on_tray_menu_event(app_, "reload");
  app_->window = nullptr;
  on_tray_menu_event(app_, "reload");
  EXPECT_TRUE(app_->emitted_snapshot().empty());
}

TEST_F(TrayTest, quit_stops_the_brightness_reader_and_exits_with_zero) {
  std::atomic<int> terminated{0}, closed{0};
  {
    // The lock covers only the placing of the child and is released at the end of the block,
    // before the quit handler goes on to stop the helper.
    std::lock_guard<std::mutex> lock(BRIGHTNESS_HELPER.mu);
    BRIGHTNESS_HELPER.child = std::make_unique<FakeChildProcess>(&terminated, &closed);
  }
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  app_->emitted.clear();  // the tray's presence, told to the page
  built().on_menu("quit");
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(app_->exit_codes, std::vector<int>{0});
  EXPECT_TRUE(app_->emitted_snapshot().empty());
}

TEST_F(TrayTest, only_a_released_left_click_opens_the_panel) {
  using K = TrayIconEventKind;
  using B = MouseButton;
  using S = MouseButtonState;
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  app_->emitted.clear();  // the tray's presence, told to the page
  // Most rows miss the accepted event, a left click being released, by a single property: the
  // first by its state, the right and middle releases by the button, the last four by the kind.
  // Dropping any one of the three conditions in the handler makes a row fail.
  const TrayIconEvent ignored[] = {
      {K::kClick, B::kLeft, S::kDown},   {K::kClick, B::kRight, S::kUp}, {K::kClick, B::kRight, S::kDown},
      {K::kClick, B::kMiddle, S::kUp},   {K::kDoubleClick, B::kLeft, S::kUp},
      {K::kEnter, B::kLeft, S::kUp},     {K::kMove, B::kLeft, S::kUp},   {K::kLeave, B::kLeft, S::kUp},
  };
  for (const auto& e : ignored) built().on_icon(e);
  EXPECT_TRUE(app_->emitted_snapshot().empty());
  built().on_icon({K::kClick, B::kLeft, S::kUp});
  EXPECT_EQ(app_->payloads_of("tray"), std::vector<std::string>{"\"open\""});
}

TEST_F(TrayTest, retry_logs_only_what_changes) {
  struct Case {
    const char* what;
    std::vector<Status> results;  // after the first miss, "no tray host"
    int attempts;
    // The second case shows that a miss is compared with the one just before it, not with those
    // seen earlier: "no tray host" is logged when it returns after "no session bus". The third
    // supplies 70 errors, more than the 60 attempts, so it is the limit that ends the loop.
    std::vector<std::string> lines;
  } cases[] = {
      {"the same miss, then shown", {Error{"no tray host"}, Error{"no tray host"}}, 3,
       {"tray retry: the icon is shown (attempt 3)"}},
      {"another miss, then the first again",
       {Error{"no session bus"}, Error{"no session bus"}, Error{"no tray host"}}, 4,
       {"tray retry: no session bus", "tray retry: no tray host", "tray retry: the icon is shown (attempt 4)"}},
      {"never shown", std::vector<Status>(70, Error{"no tray host"}), 60,
       {"tray retry: giving up after 60 attempts"}},
  };
  for (const auto& c : cases) {
    // A fresh application and clock for each case keep the attempt and sleep counts from adding
    // up; the log belongs to the fixture and is cleared instead.
    auto app = std::make_shared<FakeApp>();
    log_file_.clear();
    FakeClock clock;
    app->tray_results = c.results;
    tray_retry_loop(app, TrayRetry{&clock, retry_.start_thread}, "no tray host");
    EXPECT_EQ(app->tray_attempts, c.attempts) << c.what;
    // The loop sleeps before each attempt, the first included, so three attempts mean three waits
    // of 3 s.
    EXPECT_EQ(clock.sleeps(), std::vector<Clock::Duration>(c.attempts, std::chrono::seconds(3))) << c.what;
    EXPECT_EQ(app->trays_built.size(), c.attempts < 60 ? 1u : 0u) << c.what;
    EXPECT_EQ(log_file_.lines(), c.lines) << c.what;
  }
}

TEST_F(TrayTest, an_icon_lost_with_the_session_bus_comes_back_through_the_retry_every_time) {
  emit_cached(app_, "env", Json{{"admin", false}});
  ASSERT_TRUE(build_tray(app_, retry_).ok());
  // The second round matters most: it passes only if the icon built by the retry carries a lost
  // handler with the same `retry` as the first one.
  for (int loss = 1; loss <= 2; ++loss) {
    app_->lose_tray();
    ASSERT_EQ(threads_.size(), 1u) << loss;
    app_->tray_results = {Error{"no session bus: connection refused"}, Error{"no tray host"}};
    // The body is taken out and the list emptied before it runs, so the next loss again finds
    // exactly one thread.
    std::function<void()> retry = std::move(threads_.front());
    threads_.clear();
    retry();
    EXPECT_EQ(app_->trays_built.size(), size_t(1 + loss)) << "the rebuilt icon is lost and rebuilt in its turn";
  }
  std::vector<std::string> one_loss = {"tray: the icon is gone with the session bus",
                                       "tray retry: no session bus: connection refused", "tray retry: no tray host",
                                       "tray retry: the icon is shown (attempt 3)"};
  std::vector<std::string> lines = one_loss;
  // The second loss logs the same four lines again, because each retry loop starts its comparison
  // afresh from the text of the loss.
  lines.insert(lines.end(), one_loss.begin(), one_loss.end());
  EXPECT_EQ(log_file_.lines(), lines);
  std::vector<std::string> shown = {R"({"admin":false,"tray":false})", R"({"admin":false,"tray":true})"};
  // Each loss sends false and each rebuild sends true; the two failed attempts in between send
  // nothing.
  EXPECT_EQ(app_->payloads_of("env"), (std::vector<std::string>{R"({"admin":false})", R"({"admin":false,"tray":true})",
                                                                shown[0], shown[1], shown[0], shown[1]}));
}

TEST_F(TrayTest, a_lost_icon_without_a_retry_thread_says_so) {
  ASSERT_TRUE(build_tray(app_, TrayRetry{&clock_, [](std::function<void()>) -> Status {
                                           return Error{"Resource temporarily unavailable"};
                                         }})
                  .ok());
  app_->lose_tray();
  EXPECT_EQ(log_file_.lines(), (std::vector<std::string>{"tray: the icon is gone with the session bus",
                                                         "tray: no retry: Resource temporarily unavailable"}));
  // No "admin" here, since this test put nothing in "env" beforehand. The value stays false
  // because no retry ran to build the icon again.
  EXPECT_EQ(app_->payloads_of("env").back(), R"({"tray":false})");
}

}  // namespace
}  // namespace zarvel
