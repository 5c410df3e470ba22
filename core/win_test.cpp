/*
 * Exercises window placement, raising and the foreground tests against the fake window and desktop
 * that HostTest supplies. Tests set up the fakes, make the call, then read back what the fakes
 * recorded: the position, the call log or the raised ids. Naming a method in `failing` makes that
 * one request fail, which is how the early exits are reached one at a time. The centring
 * arithmetic needs no fixture and is tested as a plain function.
 */
#include "core/win.h"

#include <gtest/gtest.h>

#include "app/test_services.h"

namespace zarvel {
namespace {

using WinTest = HostTest;

TEST(TopCenter, centres_with_truncation_toward_zero) {
  struct Case {
    int32_t monitor_x;
    uint32_t monitor_w, window_w;
    int32_t x;
  };
  // Odd differences show the rounding: 1920 - 1081 = 839 halves to 419, and 1000 - 1003 = -3
  // halves to -1 rather than -2. The case at -1920 shows that the monitor's offset is added after
  // halving.
  for (const Case& c : {Case{0, 1920, 1080, 420}, Case{0, 1920, 1081, 419}, Case{-1920, 1920, 1080, -1500},
                        Case{0, 1920, 720, 600},
                        // wider than the monitor: a negative half, truncated toward zero
                        Case{0, 1000, 1001, 0}, Case{0, 1000, 1003, -1}, Case{100, 640, 720, 60}}) {
    EXPECT_EQ(top_center_x(c.monitor_x, c.monitor_w, c.window_w), c.x)
        << c.monitor_x << " " << c.monitor_w << " " << c.window_w;
  }
}

TEST_F(WinTest, place_moves_to_top_edge_of_current_monitor_once) {
  app->window->monitors = {MonitorInfo{"left", {0, 0}, {1920, 1080}, 1.0, true},
                           MonitorInfo{"right", {1920, -200}, {2560, 1440}, 1.0, false}};
  // This point lies on the right monitor, so that one must be chosen. Its spare width is 2560 -
  // 720 = 1840, half of which is 920, and its top edge is -200 rather than 0.
  app->window->position = {2000, 300};
  app->window->size = {720, 440};
  place_at_top_center(app);
  EXPECT_EQ(app->window->position, (PhysicalPosition{1920 + 920, -200}));

  // The window now sits on the target, so the second call may read its state but must not send a
  // move.
  app->window->calls.clear();
  place_at_top_center(app);
  for (const auto& call : app->window->calls_snapshot()) EXPECT_EQ(call.find("set_outer_position"), std::string::npos);
}

TEST_F(WinTest, place_still_moves_when_position_cannot_be_read) {
  // Without a readable position the shortcut for a window already in place cannot apply, so the
  // move is sent regardless.
  app->window->failing = {"outer_position"};
  place_at_top_center(app);
  EXPECT_EQ(app->window->position, (PhysicalPosition{600, 0}));
}

TEST_F(WinTest, place_does_nothing_without_window_monitor_or_size) {
  // Each failure is set up alone: the size fails while monitors exist, then the size works with no
  // monitors. The previous test shows that a move would have left x at 600, so 0, 0 proves that
  // none happened.
  app->window->failing = {"outer_size"};
  place_at_top_center(app);
  app->window->failing = {};
  app->window->monitors.clear();
  place_at_top_center(app);
  EXPECT_EQ(app->window->position, (PhysicalPosition{0, 0}));
  app->window = nullptr;
  place_at_top_center(app);  // no window: no crash, nothing to do
}

TEST_F(WinTest, reassert_raises_the_main_window_by_its_native_id) {
  reassert_topmost(desktop, app);
  app->window->failing = {"native_handle"};
  reassert_topmost(desktop, app);
  app->window = nullptr;
  reassert_topmost(desktop, app);
  // Three calls but one entry: the failing handle and the missing window raised nothing.
  EXPECT_EQ(desktop.raised, (std::vector<NativeWindowId>{0x4200001}));
}

TEST_F(WinTest, foreground_cover_decision) {
  constexpr NativeWindowId kFront = 77;
  // The strip a 720 px wide window takes when centred on a 1920 px monitor: 600 + 720 = 1320.
  const int32_t x0 = 600, x1 = 1320;
  struct Case {
    const char* name;
    void (*script)(FakeDesktopWindow&);
    uint8_t expected;
  };
  // An untouched FakeDesktopWindow covers the strip, as the first case shows, so each script
  // changes just what its case is about. The pairs at 10 and 11 px, 47 and 48 px, and 600 and 601
  // px fix both sides of each limit.
  const Case cases[] = {
      {"maximised on primary", [](FakeDesktopWindow&) {}, kCoverYes},
      {"on a secondary monitor", [](FakeDesktopWindow& w) { w.monitor->primary = false; }, kCoverNo},
      {"no monitor", [](FakeDesktopWindow& w) { w.monitor.reset(); }, kCoverNo},
      {"top 11 px down", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 11, 1920, 1000}; }, kCoverNo},
      {"top 10 px down", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 10, 1920, 1000}; }, kCoverYes},
      {"top above the monitor", [](FakeDesktopWindow& w) { w.rect = ScreenRect{-8, -8, 1928, 1048}; }, kCoverYes},
      {"48 px tall", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 0, 1920, 48}; }, kCoverYes},
      {"47 px tall", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 0, 1920, 47}; }, kCoverNo},
      {"right edge on x0", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 0, 600, 900}; }, kCoverNo},
      {"right edge past x0", [](FakeDesktopWindow& w) { w.rect = ScreenRect{0, 0, 601, 900}; }, kCoverYes},
      {"left edge on x1", [](FakeDesktopWindow& w) { w.rect = ScreenRect{1320, 0, 1900, 900}; }, kCoverNo},
      {"minimised", [](FakeDesktopWindow& w) { w.iconic = true; }, kCoverNo},
      {"invisible", [](FakeDesktopWindow& w) { w.visible = false; }, kCoverNo},
      {"no rectangle", [](FakeDesktopWindow& w) { w.rect.reset(); }, kCoverNo},
      // The desktop background is active and full-screen at 0,0 once the
      // user clicks it; a top panel reaches into the strip too.
      {"desktop background", [](FakeDesktopWindow& w) {
         w.desktop_shell = true;
         // By geometry alone this rectangle covers the strip; only the shell flag turns the answer
         // to kCoverNo.
         w.rect = ScreenRect{0, 0, 1920, 1080};
       }, kCoverNo},
      {"top panel", [](FakeDesktopWindow& w) {
         w.desktop_shell = true;
         w.rect = ScreenRect{0, 0, 1920, 48};
       }, kCoverNo},
      {"our own window", [](FakeDesktopWindow& w) { w.pid = 1000; }, kCoverUnknown},
  };
  for (const Case& c : cases) {
    // A fresh window for each case keeps one script's changes out of the next.
    FakeDesktopWindow w;
    c.script(w);
    desktop.windows = {{kFront, w}};
    desktop.foreground = kFront;
    EXPECT_EQ(foreground_covers_vurev(desktop, x0, x1), c.expected) << c.name;
  }
  desktop.foreground.reset();
  EXPECT_EQ(foreground_covers_vurev(desktop, x0, x1), kCoverNo) << "no foreground window";
}

TEST_F(WinTest, image_paths_are_valid_utf8_and_bounded) {
  desktop.image_paths[10] = "/usr/bin/firefox";
  desktop.image_paths[11] = "/" + std::string(1022, 'a');  // 1023 units: fits
  desktop.image_paths[12] = "/" + std::string(1023, 'a');  // 1024 units: too long
  EXPECT_EQ(process_image_path(desktop, 10), "/usr/bin/firefox");
  EXPECT_TRUE(process_image_path(desktop, 11).has_value());
  EXPECT_FALSE(process_image_path(desktop, 12).has_value());
  EXPECT_FALSE(process_image_path(desktop, 13).has_value()) << "a process that cannot be opened";
}

}  // namespace
}  // namespace zarvel
