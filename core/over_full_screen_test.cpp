/*
 * Checks the rule for lying over a full-screen window, first as a pure function and then through
 * the notes that feed it. The fixture's tests change one fact at a time and compare the requests
 * that reached the fake window. What counts is both the answer and how few requests it takes.
 */
#include "core/over_full_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/test_services.h"
#include "core/state.h"

namespace zarvel {
namespace {

// The last two rows differ only in over_now: with nothing in front, the answer is whatever holds
// already.
TEST(OverFullScreenRule, over_a_full_screen_window_in_front_only_while_the_island_shows_on_top) {
  constexpr auto kNone = FrontWindow::kNone, kFull = FrontWindow::kFullScreen, kOther = FrontWindow::kOther;
  struct Case {
    const char* what;
    bool shown, on_top;
    FrontWindow front;
    bool over_now, wanted;
  } cases[] = {
      {"the alarm over a full-screen window", true, true, kFull, false, true},
      {"still over it", true, true, kFull, true, true},
      {"the page hides the island", false, true, kFull, true, false},
      {"hidden, nothing to lift", false, true, kFull, false, false},
      {"always-on-top switched off", true, false, kFull, true, false},
      {"another window in front", true, true, kOther, true, false},
      {"the island took the keys, or the window closed", true, true, kNone, true, true},
      {"nothing in front, never lifted", true, true, kNone, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(over_full_screen_wanted(c.shown, c.on_top, c.front, c.over_now), c.wanted) << c.what;
  }
}

class OverFullScreenTest : public HostTest {
 protected:
  // The facts are process-wide, so they are cleared before and after each test, or one test's
  // window in front would carry over into the next.
  OverFullScreenTest() { forget_over_full_screen_for_testing(); }
  ~OverFullScreenTest() override { forget_over_full_screen_for_testing(); }

  std::vector<std::string> requests() {
    auto calls = app->window->calls_snapshot();
    // Keeps only the requests under test; other calls on the fake window would upset the exact
    // comparisons.
    std::erase_if(calls, [](const std::string& c) { return c.rfind("set_over_full_screen", 0) != 0; });
    return calls;
  }
};

// Six notes make two requests. The first finds the island hidden, the repeated "shown" changes no
// fact, and the two front changes while lifted leave the answer at true.
TEST_F(OverFullScreenTest, asks_the_window_only_when_a_fact_changes_the_answer) {
  note_front_window(app, FrontWindow::kFullScreen);  // the island hidden for full screen
  note_island_shown(app, true);                      // the alarm rings
  note_island_shown(app, true);
  note_front_window(app, FrontWindow::kNone);  // the island took the keys for the notes
  note_front_window(app, FrontWindow::kFullScreen);
  EXPECT_TRUE(island_over_full_screen());
  note_island_shown(app, false);  // the card clicked away, the island hidden again
  EXPECT_EQ(requests(), (std::vector<std::string>{"set_over_full_screen(true)", "set_over_full_screen(false)"}));
  EXPECT_FALSE(island_over_full_screen());
}

TEST_F(OverFullScreenTest, another_window_in_front_or_always_on_top_off_gives_it_back) {
  note_island_shown(app, true);
  note_front_window(app, FrontWindow::kFullScreen);
  note_front_window(app, FrontWindow::kOther);
  note_front_window(app, FrontWindow::kFullScreen);
  // Storing the flag asks nothing by itself; the call below makes the decision read it.
  ALWAYS_ON_TOP = false;
  follow_always_on_top(app);
  EXPECT_EQ(requests(), (std::vector<std::string>{"set_over_full_screen(true)", "set_over_full_screen(false)",
                                                  "set_over_full_screen(true)", "set_over_full_screen(false)"}));
}

TEST_F(OverFullScreenTest, a_refused_request_is_asked_again_at_the_next_change) {
  app->window->failing = {"set_over_full_screen"};
  note_island_shown(app, true);
  // The answer turns true here, but the refused request leaves the remembered place at false.
  note_front_window(app, FrontWindow::kFullScreen);
  EXPECT_FALSE(island_over_full_screen());
  app->window->failing.clear();
  // A step between is needed: noting kFullScreen twice in a row is no change and would not ask
  // again.
  note_front_window(app, FrontWindow::kNone);  // kept as it is: still not over
  note_front_window(app, FrontWindow::kFullScreen);
  EXPECT_TRUE(island_over_full_screen());
  app->window.reset();
  // The answer does change here, from over to not over, so the decision gets as far as looking for
  // the window.
  note_island_shown(app, false);  // no window: nothing to ask, no crash
}

}  // namespace
}  // namespace zarvel
