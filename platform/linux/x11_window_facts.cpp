// Xlib and RandR first: x11_thread_display.h undoes Xlib's `Status`, which
// RandR's headers still need.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

#include "platform/linux/x11_window_facts.h"

#include <algorithm>

namespace zarvel {
namespace {

// Property changes keep the stored properties honest, structure changes the stored placement.
// Windows above the followed one get StructureNotifyMask alone, since none of their properties are
// kept.
constexpr long kFollowedMask = PropertyChangeMask | StructureNotifyMask;

}  // namespace

X11WindowFacts::X11WindowFacts(Display* display, bool keep_answers)
    : display_(display), root_(DefaultRootWindow(display)), keep_answers_(keep_answers) {}

// A missing extension is stored as -1, so the query runs once whatever the answer.
bool X11WindowFacts::has_randr() {
  if (!randr_event_base_) {
    int event_base = -1, error_base = 0;
    randr_event_base_ = XRRQueryExtension(display_, &event_base, &error_base) ? event_base : -1;
  }
  return *randr_event_base_ >= 0;
}

void X11WindowFacts::watch_root() {
  if (!keep_answers_ || root_watched_) return;
  root_watched_ = true;
  // Settled before RandR's notifications are selected, so catch_up() already knows the event base
  // when the first one arrives.
  const bool randr = has_randr();
  without_x_error(display_, [&] {
    XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
    if (randr) {
      XRRSelectInput(display_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
  });
}

// XPending counts what has arrived without blocking, so the loop ends once the queue is empty.
// Each notification only drops facts; the next question reads them again.
void X11WindowFacts::catch_up() {
  const int randr_event_base = randr_event_base_.value_or(-1);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    // The server hands out extension event numbers at run time, so these can't be cases of the
    // switch below.
    if (randr_event_base >= 0 &&
        (e.type == randr_event_base + RRScreenChangeNotify || e.type == randr_event_base + RRNotify)) {
      // Xlib's own record of the screen size changes only through this call, and monitors() falls
      // back on that size.
      XRRUpdateConfiguration(&e);
      monitors_.reset();
      continue;
    }
    switch (e.type) {
      case PropertyNotify: {
        // Only the property that changed: a title that changes each second
        // must not cost the facts that did not.
        auto first = properties_.lower_bound({e.xproperty.window, e.xproperty.atom, 0});
        // Keys sort by window, atom, then type, so the range from type 0 to the highest type
        // covers each type this property was read as.
        auto last = properties_.upper_bound({e.xproperty.window, e.xproperty.atom, ~Atom{0}});
        properties_.erase(first, last);
        break;
      }
      case ConfigureNotify:
        if (e.xany.window == root_) {
          if (randr_event_base >= 0) XRRUpdateConfiguration(&e);
          monitors_.reset();
        } else {
          followed_placement_.reset();
        }
        break;
      case MapNotify:
      case UnmapNotify:
      case GravityNotify:
        followed_placement_.reset();
        break;
      case ReparentNotify:
        followed_placement_.reset();
        // The old ancestors_ list stays, so that placement() can stop watching those no longer
        // above the window.
        ancestors_known_ = false;
        break;
      case DestroyNotify:
        followed_placement_.reset();
        ancestors_known_ = false;
        // Its id may be handed to a new window later: nothing of it is kept.
        if (e.xdestroywindow.window == followed_) forget_followed_structure();
        break;
      default:
        break;
    }
  }
}

// Runs under without_x_error because the window or its ancestors may already be destroyed. The
// ancestors must be deselected before their list is cleared; the root's properties stay.
void X11WindowFacts::forget_followed_structure() {
  if (followed_ == 0) return;
  without_x_error(display_, [&] {
    XSelectInput(display_, followed_, NoEventMask);
    for (::Window a : ancestors_) XSelectInput(display_, a, NoEventMask);
  });
  std::erase_if(properties_, [&](const auto& entry) { return std::get<0>(entry.first) == followed_; });
  followed_ = 0;
  followed_placement_.reset();
  ancestors_.clear();
  ancestors_known_ = false;
}

void X11WindowFacts::follow(::Window w) {
  if (!keep_answers_) return;
  // Caught up before the comparison: a pending DestroyNotify clears followed_, so a new window
  // that got the same id is selected afresh instead of being taken for the old one.
  catch_up();
  if (w == followed_ || w == root_) return;
  forget_followed_structure();
  if (w == 0) return;
  // Selected before anything of it is read, so no change can fall between.
  if (without_x_error(display_, [&] { XSelectInput(display_, w, kFollowedMask); })) followed_ = w;
}

X11Property X11WindowFacts::property(::Window w, Atom name, Atom type) {
  if (w == root_) watch_root();
  catch_up();
  const auto key = std::make_tuple(w, name, type);
  if (kept(w)) {
    if (auto it = properties_.find(key); it != properties_.end()) return it->second;
  }
  bool ok = false;
  X11Property value = x11_property(display_, w, name, type, ok);
  // A failed read is not stored, so the next call asks the server again.
  if (ok && kept(w)) properties_[key] = value;
  return value;
}

std::optional<X11Placement> X11WindowFacts::placement(::Window w) {
  catch_up();
  const bool followed = w != 0 && w == followed_;
  if (followed && followed_placement_) return followed_placement_;
  if (followed && !ancestors_known_) {
    // Each window up to the root, watched before the place is read.
    std::vector<::Window> chain;
    bool ok = without_x_error(display_, [&] {
      ::Window at = w;
      // Climbs from the window to the child of the root, at most 64 steps. For a client inside a
      // frame on the root, chain ends up holding just the frame.
      for (int depth = 0; depth < 64; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, at, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == 0 || parent == root) break;
        XSelectInput(display_, parent, StructureNotifyMask);
        chain.push_back(parent);
        at = parent;
      }
    });
    // Windows that have left the chain would otherwise go on sending notifications.
    for (::Window a : ancestors_) {
      if (std::find(chain.begin(), chain.end(), a) == chain.end()) {
        without_x_error(display_, [&] { XSelectInput(display_, a, NoEventMask); });
      }
    }
    ancestors_ = std::move(chain);
    // After an error the chain may be incomplete, so the placement below is not kept and the next
    // call climbs again.
    ancestors_known_ = ok;
  }
  XWindowAttributes attrs{};
  int got = 0, x = 0, y = 0;
  ::Window child = 0;
  bool ok = without_x_error(display_, [&] {
    got = XGetWindowAttributes(display_, w, &attrs);
    // The attributes' own x and y are relative to the parent. With borderless windows, a frame at
    // (100, 50) and the client at (4, 24) in it, translating (0, 0) gives (104, 74).
    if (got) XTranslateCoordinates(display_, w, root_, 0, 0, &x, &y, &child);
  });
  if (!ok || !got) return std::nullopt;
  // A mapped window under an unmapped ancestor is not IsViewable, which is why the ancestors' map
  // changes matter too.
  X11Placement p{{x, y, x + attrs.width, y + attrs.height}, attrs.map_state == IsViewable};
  if (followed && ancestors_known_) followed_placement_ = p;
  return p;
}

std::vector<WindowMonitor> X11WindowFacts::monitors() {
  watch_root();
  catch_up();
  if (monitors_) return *monitors_;
  std::vector<WindowMonitor> out;
  int count = 0;
  XRRMonitorInfo* info = nullptr;
  if (has_randr()) {
    without_x_error(display_, [&] { info = XRRGetMonitors(display_, root_, True, &count); });
  }
  for (int i = 0; info && i < count; ++i) {
    out.push_back({{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                   info[i].primary != 0});
  }
  if (info) XRRFreeMonitors(info);
  // Without RandR, or when it reports no monitor, callers still get one, so the list is never
  // empty.
  if (out.empty()) {
    Screen* s = DefaultScreenOfDisplay(display_);
    out.push_back({{0, 0, WidthOfScreen(s), HeightOfScreen(s)}, true});
  }
  if (keep_answers_) monitors_ = out;
  return out;
}

}  // namespace zarvel
