#include "platform/linux/stacking_plan.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include "platform/linux/x11_keep_on_top.h"

#include <algorithm>
#include <cstdlib>

namespace zarvel {
namespace {

bool contains(const std::vector<::Window>& windows, ::Window w) {
  return std::find(windows.begin(), windows.end(), w) != windows.end();
}

// The window's parent; 0 when the window is gone.
::Window parent_of(Display* d, ::Window w) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}

// The root's children, bottom to top, and the window manager's order of the
// programs' windows (empty when it keeps none), asked for together on the
// display's XCB side: one round trip. False when the tree was refused.
bool read_root_order(Display* d, ::Window root, Atom list_name, std::vector<::Window>& children,
                     std::vector<::Window>& clients) {
  xcb_connection_t* c = XGetXCBConnection(d);
  const xcb_query_tree_cookie_t tree_asked = xcb_query_tree(c, root);
  const xcb_get_property_cookie_t list_asked = xcb_get_property(c, 0, root, list_name, XCB_ATOM_WINDOW, 0, 1024);
  // An error comes back here, never to Xlib's handler.
  xcb_generic_error_t* error = nullptr;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, tree_asked, &error);
  std::free(error);
  error = nullptr;
  xcb_get_property_reply_t* list = xcb_get_property_reply(c, list_asked, &error);
  std::free(error);
  if (tree) {
    const xcb_window_t* w = xcb_query_tree_children(tree);
    children.assign(w, w + xcb_query_tree_children_length(tree));
  }
  clients.clear();
  if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
    clients.assign(w, w + xcb_get_property_value_length(list) / 4);
  }
  const bool ok = tree != nullptr;
  std::free(tree);
  std::free(list);
  return ok;
}

}  // namespace

X11KeepOnTop::X11KeepOnTop(Display* display)
    : display_(display),
      root_(DefaultRootWindow(display)),
      client_list_(x11_atom(display, "_NET_CLIENT_LIST_STACKING")) {}

::Window X11KeepOnTop::top_level(::Window island, const std::vector<::Window>& children) {
  if (contains(children, island)) return island;
  // A window manager makes a new frame only when it starts again, and ends
  // the old one: a frame still among the root's children still holds the
  // island.
  if (island == island_ && frame_ && contains(children, frame_)) return frame_;
  island_ = island;
  frame_ = 0;
  ::Window at = island, parent = 0;
  for (int depth = 0; depth < 16; ++depth) {
    parent = parent_of(display_, at);
    if (parent == 0) return 0;
    if (parent == root_) break;
    at = parent;
  }
  if (parent != root_) return 0;
  frame_ = at;
  return frame_;
}

void X11KeepOnTop::pass(::Window island) {
  // Both read afresh each pass: nothing is selected to keep them, so
  // nothing is left queued on a connection that is seldom read (the event
  // loop's, which raises once at start).
  std::vector<::Window> children, clients;
  if (!read_root_order(display_, root_, client_list_, children, clients)) return;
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
    ask_raise = plan_stacking(order(clients), island, false).raise_island;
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
