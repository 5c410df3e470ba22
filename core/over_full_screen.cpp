#include "core/over_full_screen.h"

#include <atomic>

#include "core/state.h"
#include "core/win.h"

namespace zarvel {
namespace {

std::atomic<bool> SHOWN{false};
std::atomic<FrontWindow> FRONT{FrontWindow::kNone};
bool OVER = false;  // event-loop thread only

// Event-loop thread: every decision reads the facts as they are by then, so
// one posted by the sampler never undoes a later change of the page's.
void decide(const AppHandlePtr& app) {
  const bool wanted = over_full_screen_wanted(SHOWN.load(), ALWAYS_ON_TOP.load(), FRONT.load(), OVER);
  if (wanted == OVER) return;
  auto window = main_window(app);
  if (!window) return;
  // Remembered only when it took effect: the next change of a fact asks again.
  if (window->set_over_full_screen(wanted).ok()) OVER = wanted;
}

void decide_on_event_loop(const AppHandlePtr& app) {
  if (!app) return;
  if (app->on_event_loop_thread()) return decide(app);
  (void)app->run_on_event_loop([app] { decide(app); });
}

}  // namespace

FrontWindow front_window(DesktopQueries& desktop) {
  auto window = desktop.foreground_window();
  if (!window) return FrontWindow::kNone;
  auto pid = desktop.window_process_id(*window);
  if (pid && *pid == desktop.current_process_id()) return FrontWindow::kNone;
  if (desktop.is_desktop_shell(*window)) return FrontWindow::kOther;
  return desktop.is_full_screen(*window) ? FrontWindow::kFullScreen : FrontWindow::kOther;
}

bool over_full_screen_wanted(bool shown, bool on_top, FrontWindow front, bool over_now) {
  if (!shown || !on_top) return false;
  switch (front) {
    case FrontWindow::kFullScreen: return true;
    case FrontWindow::kOther: return false;
    case FrontWindow::kNone: return over_now;
  }
  return false;
}

void note_front_window(const AppHandlePtr& app, FrontWindow front) {
  if (FRONT.exchange(front) != front) decide_on_event_loop(app);
}

void note_island_shown(const AppHandlePtr& app, bool shown) {
  if (SHOWN.exchange(shown) != shown) decide_on_event_loop(app);
}

void follow_always_on_top(const AppHandlePtr& app) { decide_on_event_loop(app); }

bool island_over_full_screen() { return OVER; }

void forget_over_full_screen_for_testing() {
  SHOWN = false;
  FRONT = FrontWindow::kNone;
  OVER = false;
}

}  // namespace zarvel
