// The keep-on-top raise against a private Xvfb: the program's connection
// makes the island and its override-redirect tooltip, another client an app
// window. Without a window manager the raise restacks them itself; under a
// stand-in window manager (a client holding the root's and the frame's
// redirection, as a real one does) it asks that window manager, and only
// when its list does not show the island above every other program's
// window.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "platform/desktop.h"
#include "platform/fake/private_xvfb.h"
#include "platform/linux/linux_platform.h"
// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zarvel {
namespace {

class X11KeepOnTopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.start("1280x800x24").empty()) << "Xvfb did not start";
    for (Display** d : {&program_, &other_, &watcher_}) {
      *d = XOpenDisplay(nullptr);
      ASSERT_NE(*d, nullptr);
    }
    root_ = DefaultRootWindow(program_);
  }
  void TearDown() override {
    for (Display* d : {program_, other_, watcher_, wm_}) {
      if (d) XCloseDisplay(d);
    }
  }

  ::Window window(Display* d, ::Window parent, bool override_redirect = false) {
    XSetWindowAttributes a{};
    a.override_redirect = override_redirect;
    ::Window w = XCreateWindow(d, parent, 0, 0, 100, 50, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect, &a);
    XSync(d, False);
    return w;
  }

  void map(Display* d, ::Window w) {
    XMapWindow(d, w);
    XSync(d, False);
  }

  // The named windows in their stacking order among the root's children,
  // bottom first.
  std::string order(const std::map<::Window, std::string>& named) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(watcher_, root_, &root, &parent, &children, &count);
    std::string out;
    for (unsigned int i = 0; i < count; ++i) {
      if (auto it = named.find(children[i]); it != named.end()) out += (out.empty() ? "" : " ") + it->second;
    }
    if (children) XFree(children);
    return out;
  }

  // How many events of `type` reached `d` since the last call.
  int events(Display* d, int type) {
    XSync(d, False);
    int n = 0;
    for (XEvent e; XCheckTypedEvent(d, type, &e);) ++n;
    return n;
  }

  void set_client_list(std::vector<::Window> bottom_to_top) {
    std::vector<long> items(bottom_to_top.begin(), bottom_to_top.end());
    XChangeProperty(wm_, root_, XInternAtom(wm_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
    XSync(wm_, False);
  }

  // The desktop keeps its facts per thread: every raise of a test runs on
  // one thread of its own, whose display connection belongs to this server.
  void on_query_thread(const std::function<void(DesktopQueries&)>& body) {
    std::unique_ptr<DesktopQueries> desktop = make_x11_desktop();
    std::thread([&] { body(*desktop); }).join();
  }

  PrivateXvfb xvfb_;
  Display* program_ = nullptr;
  Display* other_ = nullptr;
  Display* watcher_ = nullptr;
  Display* wm_ = nullptr;
  ::Window root_ = 0;
};

TEST_F(X11KeepOnTopTest, without_a_window_manager_the_island_goes_over_apps_and_under_its_tooltip) {
  const ::Window island = window(program_, root_);
  const ::Window tip = window(program_, root_, /*override_redirect=*/true);
  const ::Window app = window(other_, root_);
  for (auto [d, w] : {std::pair{program_, island}, {program_, tip}, {other_, app}}) map(d, w);
  const std::map<::Window, std::string> named = {{island, "island"}, {tip, "tip"}, {app, "app"}};
  XSelectInput(watcher_, root_, SubstructureNotifyMask);

  on_query_thread([&](DesktopQueries& desktop) {
    struct Step {
      const char* what;
      std::function<void()> act;
      bool restacked;
    };
    const Step steps[] = {
        {"the app mapped last, over both", [] {}, true},
        {"the order holds", [] {}, false},
        {"the app raised over both", [&] { XRaiseWindow(other_, app); }, true},
        {"the tooltip pushed under the island", [&] { XLowerWindow(program_, tip); }, true},
        {"the app between the island and its tooltip",
         [&] {
           XWindowChanges above_island{};
           above_island.sibling = island;
           above_island.stack_mode = Above;
           XConfigureWindow(other_, app, CWSibling | CWStackMode, &above_island);
         },
         true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      XSync(other_, False);
      XSync(program_, False);
      events(watcher_, ConfigureNotify);
      desktop.raise_to_top(island);
      EXPECT_EQ(order(named), "app island tip");
      EXPECT_EQ(events(watcher_, ConfigureNotify) > 0, step.restacked);
    }
  });
}

TEST_F(X11KeepOnTopTest, in_a_frame_the_window_manager_is_asked_only_when_an_app_lies_above_the_island) {
  wm_ = XOpenDisplay(nullptr);
  ASSERT_NE(wm_, nullptr);
  XSelectInput(wm_, root_, SubstructureRedirectMask);
  // Made before the frame, so below it, and never shown, as GTK's client
  // leader: not the program's to restack here.
  const ::Window leader = window(program_, root_);
  const ::Window frame = window(wm_, root_);
  const ::Window island = window(program_, root_);
  XReparentWindow(wm_, island, frame, 0, 20);
  XSelectInput(wm_, frame, SubstructureRedirectMask);
  XMapWindow(wm_, island);
  map(wm_, frame);
  // The window manager's own windows above the frame, as openbox keeps them.
  const ::Window wm_menu = window(wm_, root_, /*override_redirect=*/true);
  const ::Window tip = window(program_, root_, /*override_redirect=*/true);
  map(program_, tip);
  const ::Window dialog = window(program_, root_);
  const ::Window app = window(other_, root_);
  const std::map<::Window, std::string> named = {
      {leader, "leader"}, {frame, "frame"}, {wm_menu, "wm-menu"}, {tip, "tip"}};

  on_query_thread([&](DesktopQueries& desktop) {
    struct Step {
      const char* what;
      std::vector<::Window> clients;  // empty: no list kept
      bool asked;
    };
    const Step steps[] = {
        {"an app above the island", {island, app}, true},
        {"the island above it", {app, island}, false},
        {"the island's own dialog above it", {app, island, dialog}, false},
        {"a list of the island alone", {island}, false},
        {"a list that leaves the island out", {app, dialog}, true},
        {"no list kept", {}, true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      if (step.clients.empty()) {
        XDeleteProperty(wm_, root_, XInternAtom(wm_, "_NET_CLIENT_LIST_STACKING", False));
        XSync(wm_, False);
      } else {
        set_client_list(step.clients);
      }
      events(wm_, ConfigureRequest);
      desktop.raise_to_top(island);
      EXPECT_EQ(events(wm_, ConfigureRequest), step.asked ? 1 : 0);
      EXPECT_EQ(order(named), "leader frame wm-menu tip");
    }

    // The tooltip is the program's own and override-redirect: lifted back
    // over the frame directly, the frame left where the window manager put it.
    set_client_list({app, island});
    XLowerWindow(program_, tip);
    XSync(program_, False);
    events(wm_, ConfigureRequest);
    desktop.raise_to_top(island);
    EXPECT_EQ(order(named), "leader frame wm-menu tip");
    EXPECT_EQ(events(wm_, ConfigureRequest), 0);
  });
}

}  // namespace
}  // namespace zarvel
