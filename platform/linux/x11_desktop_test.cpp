// The desktop queries against a private Xvfb, with another client acting as
// the window manager and the apps: it names the active window, moves its
// frame, resizes it, iconifies it, adds a frame, destroys it. On a thread
// that keeps its answers the queries hear of changes from the server's
// notifications; on any other they read afresh and select none. Either way
// each change must show at the very next query.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/desktop.h"
#include "platform/fake/private_xvfb.h"
#include "platform/linux/linux_platform.h"
// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "platform/linux/x11_thread_display.h"

namespace zarvel {
namespace {

class X11DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.start("640x480x24").empty()) << "Xvfb did not start";
    wm_ = XOpenDisplay(nullptr);
    ASSERT_NE(wm_, nullptr);
    root_ = DefaultRootWindow(wm_);
    // An app window inside a frame, as a reparenting window manager keeps it.
    frame_ = XCreateSimpleWindow(wm_, root_, 100, 0, 600, 400, 0, 0, 0);
    app_ = XCreateSimpleWindow(wm_, frame_, 0, 20, 600, 380, 0, 0, 0);
    other_ = XCreateSimpleWindow(wm_, root_, 0, 300, 200, 100, 0, 0, 0);
    set_longs(app_, "_NET_WM_PID", XA_CARDINAL, {4242});
    XMapWindow(wm_, app_);
    XMapWindow(wm_, frame_);
    XMapWindow(wm_, other_);
    activate(app_);
  }
  void TearDown() override {
    if (wm_) XCloseDisplay(wm_);
  }

  Atom atom(const char* name) { return XInternAtom(wm_, name, False); }

  void set_longs(::Window w, const char* name, Atom type, std::vector<long> values) {
    XChangeProperty(wm_, w, atom(name), type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values.data()),
                    int(values.size()));
    XSync(wm_, False);
  }

  void activate(::Window w) { set_longs(root_, "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(w)}); }

  void sync() { XSync(wm_, False); }

  // The queries keep their facts per thread: the whole test runs on one
  // thread of its own, whose display connection belongs to this server.
  void on_query_thread(bool keep_answers, const std::function<void(DesktopQueries&)>& body) {
    std::unique_ptr<DesktopQueries> desktop = make_x11_desktop();
    std::thread([&] {
      if (keep_answers) desktop->keep_answers_on_this_thread();
      body(*desktop);
    }).join();
  }

  // The notifications the calling query thread's connection selected on `w`.
  static long selected(::Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x11_thread_display(), w, &a)) return -1;
    return a.your_event_mask;
  }

  PrivateXvfb xvfb_;
  Display* wm_ = nullptr;
  ::Window root_ = 0, frame_ = 0, app_ = 0, other_ = 0;
};

// Run on a thread that keeps its answers, and on one that does not.
class X11DesktopOnEitherThread : public X11DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11DesktopOnEitherThread, each_change_to_the_window_in_front_shows_at_the_next_query) {
  on_query_thread(GetParam(), [&](DesktopQueries& desktop) {
    auto front = [&] { return desktop.foreground_window().value_or(0); };
    auto rect = [&] { return desktop.window_rect(app_).value_or(ScreenRect{-1, -1, -1, -1}); };

    ASSERT_EQ(front(), app_);
    EXPECT_EQ(desktop.window_process_id(app_), 4242u);
    EXPECT_EQ(rect(), (ScreenRect{100, 20, 700, 400}));
    EXPECT_TRUE(desktop.is_visible(app_));
    EXPECT_FALSE(desktop.is_iconic(app_));
    EXPECT_FALSE(desktop.is_desktop_shell(app_));
    EXPECT_FALSE(desktop.is_full_screen(app_));

    struct Step {
      const char* what;
      std::function<void()> act;
      std::function<void()> check;
    };
    std::vector<Step> steps = {
        {"the frame moved", [&] { XMoveWindow(wm_, frame_, 300, 0); },
         [&] { EXPECT_EQ(rect(), (ScreenRect{300, 20, 900, 400})); }},
        {"the window resized", [&] { XResizeWindow(wm_, app_, 600, 30); },
         [&] { EXPECT_EQ(rect(), (ScreenRect{300, 20, 900, 50})); }},
        {"the frame's extents named", [&] { set_longs(app_, "_NET_FRAME_EXTENTS", XA_CARDINAL, {1, 2, 20, 3}); },
         [&] { EXPECT_EQ(rect(), (ScreenRect{299, 0, 902, 53})); }},
        {"iconified: WM_STATE set, the frame unmapped",
         [&] {
           set_longs(app_, "WM_STATE", atom("WM_STATE"), {IconicState, 0});
           XUnmapWindow(wm_, frame_);
         },
         [&] {
           EXPECT_TRUE(desktop.is_iconic(app_));
           EXPECT_FALSE(desktop.is_visible(app_));
         }},
        {"restored",
         [&] {
           set_longs(app_, "WM_STATE", atom("WM_STATE"), {NormalState, 0});
           XMapWindow(wm_, frame_);
         },
         [&] {
           EXPECT_FALSE(desktop.is_iconic(app_));
           EXPECT_TRUE(desktop.is_visible(app_));
         }},
        {"made full screen by the window manager",
         [&] {
           set_longs(app_, "_NET_WM_STATE", XA_ATOM,
                     {long(atom("_NET_WM_STATE_ABOVE")), long(atom("_NET_WM_STATE_FULLSCREEN"))});
         },
         [&] { EXPECT_TRUE(desktop.is_full_screen(app_)); }},
        {"hidden through _NET_WM_STATE",
         [&] { set_longs(app_, "_NET_WM_STATE", XA_ATOM, {long(atom("_NET_WM_STATE_HIDDEN"))}); },
         [&] {
           EXPECT_TRUE(desktop.is_iconic(app_));
           EXPECT_FALSE(desktop.is_full_screen(app_));
         }},
        {"another window made active", [&] { activate(other_); },
         [&] {
           EXPECT_EQ(front(), other_);
           EXPECT_EQ(desktop.window_rect(other_), (ScreenRect{0, 300, 200, 400}));
         }},
        {"that window moved and turned into a dock",
         [&] {
           XMoveWindow(wm_, other_, 10, 0);
           set_longs(other_, "_NET_WM_WINDOW_TYPE", XA_ATOM, {long(atom("_NET_WM_WINDOW_TYPE_DOCK"))});
         },
         [&] {
           EXPECT_EQ(desktop.window_rect(other_), (ScreenRect{10, 0, 210, 100}));
           EXPECT_TRUE(desktop.is_desktop_shell(other_));
         }},
        {"no window active any more", [&] { activate(0); },
         [&] { EXPECT_EQ(desktop.foreground_window(), std::nullopt); }},
        {"the first one active again, then its owner changed", [&] {
           activate(app_);
           set_longs(app_, "_NET_WM_PID", XA_CARDINAL, {77});
         },
         [&] {
           EXPECT_EQ(front(), app_);
           EXPECT_EQ(desktop.window_process_id(app_), 77u);
           EXPECT_EQ(rect(), (ScreenRect{299, 0, 902, 53}));
         }},
        {"it moved to another frame",
         [&] {
           ::Window frame = XCreateSimpleWindow(wm_, root_, 5, 6, 700, 400, 0, 0, 0);
           XMapWindow(wm_, frame);
           XReparentWindow(wm_, app_, frame, 0, 0);
           sync();
           XMoveWindow(wm_, frame, 7, 8);
         },
         [&] { EXPECT_EQ(rect(), (ScreenRect{6, -12, 609, 41})); }},
        {"it was destroyed", [&] { XDestroyWindow(wm_, app_); },
         [&] {
           EXPECT_EQ(desktop.window_rect(app_), std::nullopt);
           EXPECT_EQ(desktop.window_process_id(app_), std::nullopt);
           EXPECT_FALSE(desktop.is_visible(app_));
           EXPECT_EQ(desktop.foreground_window(), std::nullopt);  // though the root still names it
         }},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      sync();
      step.check();
    }
  });
}

TEST_P(X11DesktopOnEitherThread, a_new_primary_monitor_shows_at_the_next_query) {
  on_query_thread(GetParam(), [&](DesktopQueries& desktop) {
    auto monitor = desktop.window_monitor(other_);
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->rect, (ScreenRect{0, 0, 640, 480}));

    // Two monitors side by side, the window on the left one, the right one primary.
    for (auto [name, x, primary] : {std::tuple{"LEFT", 0, false}, {"RIGHT", 320, true}}) {
      XRRMonitorInfo* info = XRRAllocateMonitor(wm_, 0);
      info->name = atom(name);
      info->primary = primary;
      info->x = x, info->y = 0, info->width = 320, info->height = 480;
      info->mwidth = 100, info->mheight = 150;
      XRRSetMonitor(wm_, root_, info);
      XRRFreeMonitors(info);
    }
    sync();
    monitor = desktop.window_monitor(other_);
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->rect, (ScreenRect{0, 0, 320, 480}));
    EXPECT_FALSE(monitor->primary);
  });
}

INSTANTIATE_TEST_SUITE_P(Threads, X11DesktopOnEitherThread, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "kept" : "afresh"; });

// The server keeps every notification a connection selected until it reads
// it: a thread that asks seldom (the event loop's) must select none.
TEST_F(X11DesktopTest, only_a_thread_that_keeps_answers_selects_notifications) {
  struct Ask {
    const char* what;
    std::function<void(DesktopQueries&)> ask;
  };
  const Ask asks[] = {
      {"the window in front", [](DesktopQueries& d) { d.foreground_window(); }},
      {"its owner, states and monitor",
       [&](DesktopQueries& d) {
         d.window_process_id(app_);
         d.is_iconic(app_);
         d.window_monitor(app_);
       }},
      // In a frame, the raise reads the window manager's list on the root.
      {"the keep-on-top raise", [&](DesktopQueries& d) { d.raise_to_top(app_); }},
  };
  for (const Ask& a : asks) {
    on_query_thread(false, [&](DesktopQueries& desktop) {
      a.ask(desktop);
      for (::Window w : {root_, frame_, app_}) EXPECT_EQ(selected(w), 0) << a.what << ", on window " << w;
    });
  }

  on_query_thread(true, [&](DesktopQueries& desktop) {
    ASSERT_EQ(desktop.foreground_window(), app_);
    EXPECT_NE(selected(root_) & PropertyChangeMask, 0);
    activate(other_);
    EXPECT_EQ(desktop.foreground_window(), other_);
  });
}

}  // namespace
}  // namespace zarvel
