#include "platform/linux/stacking_plan.h"

#include <X11/Xatom.h>

#include "platform/linux/x11_keep_on_top.h"

#include <algorithm>

namespace zarvel {
namespace {

bool contains(const std::vector<::Window>& windows, ::Window w) {
  return std::find(windows.begin(), windows.end(), w) != windows.end();
}

// The window's parent and children, bottom to top; false when the window is
// gone.
bool query_tree(Display* d, ::Window w, ::Window& parent, std::vector<::Window>& children) {
  ::Window root = 0, *list = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &list, &count)) return false;
  children.assign(list, list + count);
  if (list) XFree(list);
  return true;
}

}  // namespace

X11KeepOnTop::X11KeepOnTop(Display* display, X11WindowFacts& facts)
    : display_(display), facts_(facts), root_(DefaultRootWindow(display)) {}

::Window X11KeepOnTop::top_level(::Window island, const std::vector<::Window>& children) {
  if (contains(children, island)) return island;
  // A window manager makes a new frame only when it starts again, and ends
  // the old one: a frame still among the root's children still holds the
  // island.
  if (island == island_ && frame_ && contains(children, frame_)) return frame_;
  island_ = island;
  frame_ = 0;
  ::Window at = island, parent = 0;
  std::vector<::Window> ignored;
  for (int depth = 0; depth < 16; ++depth) {
    if (!query_tree(display_, at, parent, ignored) || parent == 0) return 0;
    if (parent == root_) break;
    at = parent;
  }
  if (parent != root_) return 0;
  frame_ = at;
  return frame_;
}

void X11KeepOnTop::pass(::Window island) {
  // The root never goes away: no error to sync for.
  ::Window parent = 0;
  std::vector<::Window> children;
  if (!query_tree(display_, root_, parent, children)) return;
  const ::Window top = top_level(island, children);
  if (top == 0) return;

  auto order = [&](const std::vector<::Window>& bottom_to_top) {
    std::vector<StackedWindow> out;
    out.reserve(bottom_to_top.size());
    for (::Window w : bottom_to_top) out.push_back({w, x11_same_client(display_, w, island)});
    return out;
  };
  const bool framed = top != island;
  StackingPlan plan = plan_stacking(order(children), top, /*island_moves=*/!framed);
  bool ask_raise = false;
  if (framed) {
    // Above the frame lie the window manager's own windows too, mostly
    // unmapped: its list of the programs' windows, in its order, says
    // whether another program's lies above the island. A window manager
    // whose list leaves the island out (or that keeps none) is asked each
    // pass.
    auto clients = facts_.property(root_, x11_atom(display_, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW).items;
    ask_raise = plan_stacking(order({clients.begin(), clients.end()}), island, false).raise_island;
  }
  if (!ask_raise && plan.restack.empty()) return;
  std::vector<::Window> restack(plan.restack.begin(), plan.restack.end());
  if (framed) {
    // Of the program's windows at the root only those shown with
    // override-redirect are its to move: any other (an unmapped client
    // leader, a withdrawn window) would only ask the window manager.
    // A window gone answers 0 (its error is this display's, and dropped).
    std::erase_if(restack, [&](::Window w) {
      XWindowAttributes a{};
      return !XGetWindowAttributes(display_, w, &a) || !a.override_redirect || a.map_state != IsViewable;
    });
  }
  if (!ask_raise && restack.empty()) return;
  without_x_error(display_, [&] {
    if (ask_raise) XRaiseWindow(display_, island);
    if (restack.empty()) return;
    XRaiseWindow(display_, restack.front());
    if (restack.size() > 1) XRestackWindows(display_, restack.data(), static_cast<int>(restack.size()));
  });
}

}  // namespace zarvel
