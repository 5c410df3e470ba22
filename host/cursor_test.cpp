/*
 * Checks the pointer poller in three layers: the pure geometry functions with points worked out by
 * hand, whole polls run against a fake window, app and pointer, and the command that stores the
 * page's report. The poll tests drive `cursor_poll` directly, not `cursor_loop`, so time moves
 * only when a test advances it and nothing sleeps. Poller state carries over from poll to poll, so
 * the order of polls in a test is part of what it checks. The drag flag, the event cache, the
 * stored rectangle and the over-full-screen state are global to the process and outlive a single
 * test.
 */
#include "host/cursor.h"

#include <gtest/gtest.h>

#include "core/event_cache.h"
#include "core/over_full_screen.h"
#include "core/state.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_pointer_input.h"
#include "platform/json.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// The window of the examples: scale 1.5 at (420, 0), 1080x660 physical px.
WindowGeometry example_geometry() { return {420, 0, 1080, 660, 1.5}; }
// In physical px this is 801..1119 x 0..48: 420 + 254 * 1.5 = 801, plus 212 * 1.5 = 318. The near
// rectangle is all zero, so near and zone are measured from the pill itself.
HitRect pill() { return HitRect{254, 0, 212, 32, 0, 0, 0, 0, 0, 45}; }

// One pointer position in physical screen px and the five answers expected there.
struct ZoneCase {
  double cx, cy;
  bool inside, hover, near, zone, fast;
};

// Uses EXPECT, not ASSERT, so one wrong bound does not hide the cases after it; the position in
// the message tells which row failed.
void expect_zones(const HitRect& rect, const std::vector<ZoneCase>& cases) {
  for (const auto& c : cases) {
    PointerZones z = pointer_zones(rect, example_geometry(), c.cx, c.cy);
    std::string at = "at (" + std::to_string(c.cx) + ", " + std::to_string(c.cy) + ")";
    EXPECT_EQ(z.inside, c.inside) << "inside " << at;
    EXPECT_EQ(z.hover, c.hover) << "hover " << at;
    EXPECT_EQ(z.near, c.near) << "near " << at;
    EXPECT_EQ(z.zone, c.zone) << "zone " << at;
    EXPECT_EQ(z.fast, c.fast) << "fast " << at;
  }
}

// Points come in pairs, one exactly on a bound and one 0.1 px beyond it, which pins the bounds as
// inclusive. The margins scale too: near starts at 801 - 24 * 1.5 - 45 * 1.5 = 697.5, and the zone
// ends at 48 + 56 * 1.5 = 132.
TEST(PointerZonesTest, pill_at_scale_one_and_a_half) {
  expect_zones(pill(), {
                           // inside 798..1122 x -6..51 (hover the same without reach)
                           {798, -6, true, true, false, true, true},
                           {1122, 51, true, true, false, true, true},
                           {797.9, 0, false, false, true, true, true},
                           {1122.1, 20, false, false, true, true, true},
                           {900, 51.1, false, false, true, true, true},
                           {900, -6.1, false, false, false, false, true},
                           // near 697.5..1222.5 x -6..115.5
                           {697.5, 115.5, false, false, true, true, true},
                           {697.4, 60, false, false, false, true, true},
                           {1222.5, -6, false, false, true, true, true},
                           {1222.6, 0, false, false, false, true, true},
                           {900, 115.6, false, false, false, true, true},
                           // zone 696..1224 x -6..132
                           {696, 132, false, false, false, true, true},
                           {695.9, 0, false, false, false, false, true},
                           {1224, -6, false, false, false, true, true},
                           {1224.1, 0, false, false, false, false, true},
                           {900, 132.1, false, false, false, false, true},
                           // fast polling 180..1740, anything up to 900 below the top
                           {180, 900, false, false, false, false, true},
                           {179.9, 0, false, false, false, false, false},
                           {1740, -5000, false, false, false, false, true},
                           {1740.1, 0, false, false, false, false, false},
                           {800, 900.1, false, false, false, false, false},
                       });
}

TEST(PointerZonesTest, tucked_island_measures_near_and_zone_from_the_untucked_pill) {
  HitRect tucked{254, 0, 212, 7, 254, 0, 212, 32, 0, 45};
  expect_zones(tucked, {
                           {900, 13.5, true, true, false, true, true},
                           {900, 13.6, false, false, true, true, true},
                           {697.5, 115.5, false, false, true, true, true},
                           {900, 132, false, false, false, true, true},
                           {900, 132.1, false, false, false, false, true},
                       });
}

// Hover now starts at 798 - 15 = 783 and ends at 51 + 15 = 66, while inside stays as it was. Near
// is false wherever hover is true, so it begins only at 782.9.
TEST(PointerZonesTest, reach_widens_hover_only) {
  HitRect r = pill();
  r.reach = 10;  // 15 physical px
  expect_zones(r, {
                      {783, 20, false, true, false, true, true},
                      {782.9, 20, false, false, true, true, true},
                      {900, 66, false, true, false, true, true},
                      {900, -6.1, false, false, false, false, true},  // no reach above
                  });
}

// The default report still has a peek of 45, so it is the size test on w and h that keeps near
// false here. The first point is the window's corner, exactly where the empty rectangle lies.
TEST(PointerZonesTest, an_all_zero_report_is_never_over_or_near_the_island) {
  for (auto [cx, cy] : {std::pair{420.0, 0.0}, {900.0, 20.0}, {0.0, 0.0}}) {
    PointerZones z = pointer_zones(HitRect{}, example_geometry(), cx, cy);
    EXPECT_FALSE(z.inside || z.hover || z.near || z.zone) << cx << "," << cy;
  }
}

// Truncation goes toward zero, so -0.9 gives 0 and -7.5 gives -7. Values out of range must be
// caught before the cast, since converting them to int32_t is undefined in C++.
TEST(PointerZonesTest, screen_coordinates_saturate_to_32_bits) {
  EXPECT_EQ(to_i32_saturating(801.9), 801);
  EXPECT_EQ(to_i32_saturating(-0.9), 0);
  EXPECT_EQ(to_i32_saturating(-7.5), -7);
  EXPECT_EQ(to_i32_saturating(1e12), 2147483647);
  EXPECT_EQ(to_i32_saturating(-1e12), -2147483647 - 1);
  EXPECT_EQ(to_i32_saturating(std::nan("")), 0);
}

// Runs single polls on the test's own thread. The same `state_` is used throughout a test, so a
// request or event appears only when something differs from the polls before.
class CursorPollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are process-wide; a drag flag or cached event left by another test would change what
    // the first poll does.
    DRAG_CAPTURE.store(false);
    clear_event_cache_for_testing();
    window_ = app_->window;
    window_->position = {420, 0};
    window_->size = {1080, 660};
    window_->scale = 1.5;
    window_->ignore_cursor = true;  // as setup leaves it
    io_.app = app_;
    io_.window = window_;
    io_.input = &input_;
    // Records the span it is asked about, so tests can check both how often the cover test runs
    // and which rectangle it gets.
    io_.covers = [this](int32_t x0, int32_t x1) {
      cover_calls_.push_back({x0, x1});
      return cover_answer_;
    };
    // Counting the questions lets a test show that the query is skipped when zone or latch is
    // false.
    io_.move_size_active = [this] {
      ++move_size_asks_;
      return move_size_;
    };
  }
  void TearDown() override { DRAG_CAPTURE.store(false); }

  // One poll with the pointer at (x, y) and the primary button as given.
  void poll(double x, double y, bool down = false) {
    {
      // The inner scope releases the lock before `cursor_poll` reads the same fake input.
      // Coordinates are cut to whole pixels here, so fractional bounds belong in the
      // `pointer_zones` tests.
      std::lock_guard<std::mutex> lock(input_.mu);
      input_.state.position = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
      input_.state.left_down = down;
    }
    // Steps by the fast interval whatever `next_sleep` says. The geometry is read again once more
    // than 500 ms have passed, which takes 32 polls (512 ms).
    now_ += 16ms;
    cursor_poll(state_, rect_, io_, now_);
  }
  // Lists attempts, including those the fake was told to fail, so retries can be counted.
  std::vector<std::string> ignore_requests() {
    std::vector<std::string> out;
    for (const auto& c : window_->calls_snapshot())
      if (c.rfind("set_ignore_cursor_events", 0) == 0) out.push_back(c);
    return out;
  }
  // Joins each event as name=payload in the order sent, for example hover=true.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& e : app_->emitted_snapshot()) out.push_back(e.name + "=" + e.payload);
    return out;
  }
  // Empties the recordings only. `state_` keeps what was already sent, so later polls still send
  // nothing but changes.
  void clear() {
    std::lock_guard<std::mutex> a(app_->mu);
    app_->emitted.clear();
    std::lock_guard<std::mutex> w(window_->mu);
    window_->calls.clear();
  }

  std::shared_ptr<FakeApp> app_ = std::make_shared<FakeApp>();
  std::shared_ptr<FakeWindow> window_;
  FakePointerInput input_;
  CursorIo io_;
  HitRect rect_ = pill();
  // Must stay declared before `state_`, which is built from it: members are initialised in
  // declaration order. The state sets its last refresh 10 s back, so the first poll reads the
  // geometry.
  Clock::TimePoint now_{std::chrono::hours(1)};
  CursorState state_{now_};
  uint8_t cover_answer_ = 0;
  bool move_size_ = false;
  int move_size_asks_ = 0;
  std::vector<std::pair<int32_t, int32_t>> cover_calls_;
};

// The window already ignores the cursor, yet the first poll sends the request anyway, because
// `sent_keep` is still empty and the poller does not assume a starting state.
TEST_F(CursorPollTest, first_poll_reads_the_geometry_and_sends_the_click_through_state) {
  poll(100, 600);
  EXPECT_EQ(window_->calls_snapshot(),
            (std::vector<std::string>{"outer_position", "outer_size", "scale_factor",
                                      "set_input_island(252,-4 216x38)", "set_ignore_cursor_events(true)"}));
  EXPECT_TRUE(events().empty());  // hover and near start false without an event
  clear();
  for (int i = 0; i < 31; ++i) poll(100, 600);  // 496 ms: geometry still fresh
  EXPECT_TRUE(window_->calls_snapshot().empty());
  // The 32nd poll after the first refresh brings the gap to 512 ms, past the 500 ms limit.
  poll(100, 600);
  EXPECT_EQ(window_->calls_snapshot().front(), "outer_position");
}

// The moved position would show if it were taken: with wx at 0 the pill's input area would span
// 378..702, x = 900 would fall outside, and a second click-through request would follow.
TEST_F(CursorPollTest, failed_geometry_requests_keep_the_cached_values) {
  poll(900, 20);
  EXPECT_EQ(ignore_requests().back(), "set_ignore_cursor_events(false)");
  window_->failing = {"outer_position", "outer_size", "scale_factor"};
  window_->position = {0, 0};
  // Makes a refresh due, so the failing requests are really made.
  now_ += 1s;
  poll(900, 20);
  EXPECT_EQ(state_.geometry.wx, 420);
  EXPECT_EQ(state_.geometry.scale, 1.5);
  EXPECT_EQ(ignore_requests().size(), 1u);  // still over the island
}

// Two failed attempts leave `sent_keep` empty, the third succeeds and is remembered, and the
// fourth poll sends nothing, which makes three.
TEST_F(CursorPollTest, a_failed_click_through_request_is_tried_again_next_poll) {
  window_->failing = {"set_ignore_cursor_events"};
  poll(900, 20);
  poll(900, 20);
  EXPECT_EQ(ignore_requests().size(), 2u);
  window_->failing.clear();
  poll(900, 20);
  poll(900, 20);
  EXPECT_EQ(ignore_requests().size(), 3u);
  EXPECT_FALSE(window_->ignore_cursor);
}

// In the fractional case left is floor(252.5) = 252 and right is ceil(468.5) = 469, hence the
// width 217. Only w and h decide whether there is an island, so a NaN x still yields a rectangle,
// with both edges at 0. The huge one has its edges held at plus and minus 1,000,000, so the width
// fits in 32 bits.
TEST(IslandInputRectTest, is_the_inside_test_in_whole_css_px) {
  struct Case {
    const char* what;
    HitRect rect;
    std::optional<PageRect> want;
  } cases[] = {
      {"the pill", pill(), PageRect{252, -4, 216, 38}},
      {"fractions widen outward", HitRect{254.5, 0.5, 212, 31.2}, PageRect{252, -4, 217, 38}},
      {"tucked to a strip", HitRect{254, 0, 212, 7, 254, 0, 212, 32}, PageRect{252, -4, 216, 13}},
      {"hidden", HitRect{}, std::nullopt},
      {"one px wide", HitRect{254, 0, 1, 32}, std::nullopt},
      {"not a number", HitRect{std::nan(""), 0, 212, 32}, PageRect{0, -4, 0, 38}},
      {"absurdly large", HitRect{-1e12, 0, 1e13, 32}, PageRect{-1'000'000, -4, 2'000'000, 38}},
  };
  for (const auto& c : cases) EXPECT_EQ(island_input_rect(c.rect), c.want) << c.what;
}

// The pointer stays far away throughout, so the requests depend on the report alone. The repeated
// second poll sends nothing. A hidden island is sent as none, which the poller keeps apart from
// never having sent anything.
TEST_F(CursorPollTest, the_island_takes_input_before_the_pointer_arrives_and_follows_each_report) {
  auto island_requests = [&] {
    std::vector<std::string> out;
    for (const auto& c : window_->calls_snapshot())
      if (c.rfind("set_input_island", 0) == 0) out.push_back(c);
    return out;
  };
  poll(100, 600);  // far away
  EXPECT_EQ(window_->input_island, (PageRect{252, -4, 216, 38}));
  poll(100, 600);
  rect_ = HitRect{40, 0, 640, 290};  // the panel opened
  poll(100, 600);
  rect_ = HitRect{};  // hidden for a full-screen app
  poll(100, 600);
  EXPECT_EQ(island_requests(), (std::vector<std::string>{"set_input_island(252,-4 216x38)",
                                                         "set_input_island(38,-4 644x296)",
                                                         "set_input_island(none)"}));
  // The failed request is not remembered, so the next poll sends the pill again although the
  // report has not changed since.
  window_->failing = {"set_input_island"};
  rect_ = pill();
  poll(100, 600);
  window_->failing.clear();
  poll(100, 600);
  EXPECT_EQ(window_->input_island, (PageRect{252, -4, 216, 38}));
}

// Near excludes hover, so moving from beside the pill onto it flips both in the second poll; the
// page then hears of hover first and is never told that both are false in between.
TEST_F(CursorPollTest, hover_goes_out_before_near_within_one_poll) {
  poll(700, 100);  // near
  poll(900, 20);   // over the island
  poll(100, 600);  // far
  EXPECT_EQ(events(), (std::vector<std::string>{"near=true", "hover=true", "near=false", "hover=false"}));
}

// Only the poll where the button goes down can report an outside press. This one began inside, so
// the latch stays off, and at x = 1300, beyond the zone's 1224, the window lets go.
TEST_F(CursorPollTest, dragging_from_the_island_never_reports_an_outside_press) {
  poll(900, 20);
  poll(900, 20, true);
  poll(1300, 300, true);  // dragged off: click-through again
  poll(1300, 300, false);
  EXPECT_EQ(ignore_requests(), (std::vector<std::string>{"set_ignore_cursor_events(false)",
                                                         "set_ignore_cursor_events(true)"}));
  for (const auto& e : events()) EXPECT_NE(e, "outside-press=null");
}

// The press at (100, 600) lies outside the zone and sets the latch. The zone at (700, 100) then
// takes input although the pill starts only at 798; the release clears the latch and click-through
// returns.
TEST_F(CursorPollTest, a_drag_from_outside_the_zone_makes_the_zone_take_input) {
  poll(100, 600);
  poll(100, 600, true);   // press on a file in another window
  poll(700, 100, true);   // into the zone beside the pill
  poll(900, 20, true);    // onto the pill
  poll(700, 100, true);
  poll(700, 100, false);  // release
  EXPECT_EQ(app_->payloads_of("outside-press"), std::vector<std::string>{"null"});
  EXPECT_EQ(ignore_requests(), (std::vector<std::string>{"set_ignore_cursor_events(true)",
                                                         "set_ignore_cursor_events(false)",
                                                         "set_ignore_cursor_events(true)"}));
}

// The same path as a file drag, but the move in progress cancels the latch's effect, so
// click-through stays on and only the first request is sent.
TEST_F(CursorPollTest, moving_a_window_along_the_top_passes_under_the_island) {
  move_size_ = true;
  poll(100, 600, true);
  EXPECT_EQ(move_size_asks_, 0);  // asked only with zone and latch
  poll(700, 100, true);
  EXPECT_EQ(move_size_asks_, 1);
  EXPECT_EQ(ignore_requests(), std::vector<std::string>{"set_ignore_cursor_events(true)"});
}

// At x = 790 the press is outside the pill's 798 but within the zone's 696, so it is reported yet
// sets no latch. Input then follows the pill's bounds alone.
TEST_F(CursorPollTest, a_press_beside_the_pill_takes_input_only_over_the_pill) {
  poll(790, 20);
  poll(790, 20, true);  // 8 px beside it, inside the zone
  poll(900, 20, true);
  poll(790, 20, true);
  EXPECT_EQ(app_->payloads_of("outside-press"), std::vector<std::string>{"null"});
  EXPECT_EQ(ignore_requests(), (std::vector<std::string>{"set_ignore_cursor_events(true)",
                                                         "set_ignore_cursor_events(false)",
                                                         "set_ignore_cursor_events(true)"}));
}

// The flag counts only while the button is down, so the first poll after release already restores
// click-through. The flag itself is cleared one poll later, when the previous poll also saw the
// button up.
TEST_F(CursorPollTest, drag_capture_keeps_input_until_release_and_clears_after_two_up_polls) {
  poll(900, 20, true);
  DRAG_CAPTURE.store(true);
  poll(100, 600, true);  // far away, still captured
  EXPECT_EQ(ignore_requests(), std::vector<std::string>{"set_ignore_cursor_events(false)"});
  poll(100, 600, false);
  EXPECT_EQ(ignore_requests().back(), "set_ignore_cursor_events(true)");
  EXPECT_TRUE(DRAG_CAPTURE.load());  // first poll with the button up
  poll(100, 600, false);
  EXPECT_FALSE(DRAG_CAPTURE.load());
}

TEST_F(CursorPollTest, swapped_buttons_watch_the_right_button) {
  input_.swapped = true;
  poll(100, 600, /*left down=*/true);  // the secondary button now
  EXPECT_TRUE(app_->payloads_of("outside-press").empty());
  EXPECT_EQ(state_.next_sleep, kSlowPoll);
  {
    // Set directly because `poll` writes only the left button; the right one stays down through
    // the next poll.
    std::lock_guard<std::mutex> lock(input_.mu);
    input_.state.right_down = true;
  }
  poll(100, 600, false);
  EXPECT_EQ(app_->payloads_of("outside-press"), std::vector<std::string>{"null"});
  EXPECT_EQ(state_.next_sleep, kFastPoll);
}

// The button goes down on every second poll, giving six fresh presses in twelve. Polls 6 and 12
// get as far as the cover test, but with w, h and nw all 0 there is no span to ask about.
TEST_F(CursorPollTest, an_all_zero_report_presses_outside_everywhere_and_skips_the_cover_test) {
  rect_ = HitRect{};
  for (int i = 0; i < 12; ++i) poll(900, 20, i % 2 == 1);
  EXPECT_EQ(app_->payloads_of("outside-press").size(), 6u);
  EXPECT_TRUE(cover_calls_.empty());
  EXPECT_EQ(ignore_requests(), std::vector<std::string>{"set_ignore_cursor_events(true)"});
}

// 1740 is the last x for fast polling: 420 + 1080 + 160 * 1.5.
TEST_F(CursorPollTest, sleeps_short_near_the_window_or_with_a_button_down) {
  poll(1740, 0);
  EXPECT_EQ(state_.next_sleep, kFastPoll);
  poll(1741, 0);
  EXPECT_EQ(state_.next_sleep, kSlowPoll);
  poll(1741, 0, true);
  EXPECT_EQ(state_.next_sleep, kFastPoll);
}

// Reads fall on polls 6, 12 and 18. The first only sets the baseline, the second finds the change
// and the third finds none, so a key tapped twice between two reads goes unreported.
TEST_F(CursorPollTest, caps_lock_is_read_every_sixth_poll_and_reported_on_change_only) {
  input_.caps = true;  // on at start: stored, not reported
  for (int i = 0; i < 6; ++i) poll(100, 600);
  EXPECT_EQ(input_.caps_reads, 1);
  input_.caps = false;
  for (int i = 0; i < 5; ++i) poll(100, 600);
  EXPECT_TRUE(app_->payloads_of("capslock").empty());
  poll(100, 600);
  for (int i = 0; i < 6; ++i) poll(100, 600);
  EXPECT_EQ(app_->payloads_of("capslock"), std::vector<std::string>{"false"});
  EXPECT_EQ(input_.caps_reads, 3);
}

// Unlike Caps Lock, the first known answer is sent at once, as false. The repeated 0 and the
// unknown 2 send nothing, and 2 does not replace the remembered answer. The span is the pill's
// bare edges, 801..1119, without margins.
TEST_F(CursorPollTest, cover_answers_go_out_on_change_and_are_cached) {
  cover_answer_ = 0;
  for (int i = 0; i < 6; ++i) poll(100, 600);
  ASSERT_EQ(cover_calls_, (std::vector<std::pair<int32_t, int32_t>>{{801, 1119}}));
  cover_answer_ = 0;
  for (int i = 0; i < 6; ++i) poll(100, 600);
  cover_answer_ = 2;  // our own window in front: no change
  for (int i = 0; i < 6; ++i) poll(100, 600);
  cover_answer_ = 1;
  for (int i = 0; i < 6; ++i) poll(100, 600);
  EXPECT_EQ(app_->payloads_of("cover"), (std::vector<std::string>{"false", "true"}));
  EXPECT_EQ(cover_calls_.size(), 4u);
  std::lock_guard<std::mutex> lock(EVENT_CACHE.mu);
  EXPECT_EQ(EVENT_CACHE.payloads["cover"], "true");
}

// The untucked pill spans 420 + 200 * 1.5 = 720 to 720 + 320 * 1.5 = 1200; the strip's own edges
// would give 801..1119.
TEST_F(CursorPollTest, a_tucked_island_asks_the_cover_test_with_the_untucked_pill) {
  rect_ = HitRect{254, 0, 212, 7, 200, 0, 320, 32, 0, 45};
  for (int i = 0; i < 6; ++i) poll(100, 600);
  EXPECT_EQ(cover_calls_, (std::vector<std::pair<int32_t, int32_t>>{{720, 1200}}));
}

// Optional values that are absent or null keep their defaults, so peek stays 45. Only reach and
// peek are clamped; a negative y is stored as sent.
TEST(SetHitRectTest, stores_the_report_with_reach_and_peek_clamped) {
  struct Case {
    Json args;
    HitRect want;
  };
  const Case cases[] = {
      {Json{{"x", 254.5}, {"y", -3}, {"w", 212}, {"h", 32}}, HitRect{254.5, -3, 212, 32, 0, 0, 0, 0, 0, 45}},
      {Json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"nx", 5}, {"ny", 6}, {"nw", 7}, {"nh", 8},
            {"reach", -3}, {"peek", 500}},
       HitRect{1, 2, 3, 4, 5, 6, 7, 8, 0, 200}},
      {Json{{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}, {"reach", 75}, {"peek", nullptr}},
       HitRect{0, 0, 0, 0, 0, 0, 0, 0, 60, 45}},
  };
  for (const auto& c : cases) {
    FakeInvoke inv = make_fake_invoke("set_hit_rect", c.args);
    set_hit_rect(PlatformServices{}, inv.invoke);
    EXPECT_EQ(inv.resolver->value(), Json(nullptr)) << c.args.dump();
    EXPECT_EQ(read_hit_rect(), c.want) << c.args.dump();
  }
  // A string is not accepted as a number. Fields are gathered in a local rectangle and stored only
  // after all have been read, so the rejected report leaves the last case's values in place.
  FakeInvoke bad = make_fake_invoke("set_hit_rect", Json{{"x", 1}, {"y", 2}, {"w", "3"}, {"h", 4}});
  set_hit_rect(PlatformServices{}, bad.invoke);
  EXPECT_NE(bad.resolver->error_text().find("`w`"), std::string::npos);
  EXPECT_EQ(read_hit_rect(), cases[2].want);  // nothing stored
}

// The strip is only 7 px high but counts as shown, since anything over 1 px in both directions
// does. Each of the four steps therefore flips the shown state and gives one window request.
TEST(SetHitRectTest, an_island_shown_over_full_screen_is_lifted_and_goes_back_as_it_hides_or_its_page_ends) {
  forget_over_full_screen_for_testing();
  ALWAYS_ON_TOP = true;
  auto app = std::make_shared<FakeApp>();
  note_front_window(app, FrontWindow::kFullScreen);
  // The pill, the hidden island, the tuck strip.
  for (const Json& rect : {Json{{"x", 254}, {"y", 0}, {"w", 212}, {"h", 32}},
                           Json{{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}},
                           Json{{"x", 210}, {"y", 0}, {"w", 300}, {"h", 7}}}) {
    // Each invoke carries the same app, so all requests land on the one fake window checked below.
    set_hit_rect(PlatformServices{}, make_fake_invoke("set_hit_rect", rect, app).invoke);
  }
  // Stands for the page ending: it clears the stored rectangle and reports the island as no longer
  // shown, which produces the final false.
  forget_hit_rect(app);
  EXPECT_EQ(app->window->calls_snapshot(),
            (std::vector<std::string>{"set_over_full_screen(true)", "set_over_full_screen(false)",
                                      "set_over_full_screen(true)", "set_over_full_screen(false)"}));
  forget_over_full_screen_for_testing();
}

}  // namespace
}  // namespace zarvel
