// DesktopQueries over X11 and /proc: the active window from the window
// manager's _NET_ACTIVE_WINDOW, its owner from _NET_WM_PID, its states from
// _NET_WM_STATE, its monitor from RandR; the keep-on-top raise is
// x11_keep_on_top.h's. Every thread gets its own Display connection and
// facts on it (x11_window_facts.h): kept from the server's notifications on
// a thread that said it asks again and again (the pointer poller asks
// several times a second), read afresh on any other.
//
// X errors (a window that vanished between two requests) must not end the
// process: requests go through x11_thread_display.h.
#include "platform/linux/linux_platform.h"
#include "platform/services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "platform/linux/x11_keep_on_top.h"
#include "platform/linux/x11_thread_display.h"
#include "platform/linux/x11_window_facts.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace zarvel {
namespace {

// Set by keep_answers_on_this_thread, read when the thread's facts are made.
thread_local bool t_keep_answers = false;

// The calling thread's facts; null when no display can be opened.
X11WindowFacts* thread_facts() {
  thread_local std::unique_ptr<X11WindowFacts> facts;
  if (!facts) {
    if (Display* d = x11_thread_display()) facts = std::make_unique<X11WindowFacts>(d, t_keep_answers);
  }
  return facts.get();
}

Atom atom(const char* name) { return x11_atom(x11_thread_display(), name); }

class X11Desktop : public DesktopQueries {
 public:
  void keep_answers_on_this_thread() override { t_keep_answers = true; }

  std::optional<NativeWindowId> foreground_window() override {
    X11WindowFacts* f = thread_facts();
    if (!f) return std::nullopt;
    Display* d = x11_thread_display();
    auto v = f->property(DefaultRootWindow(d), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW).items;
    if (v.empty() || v[0] == 0) return std::nullopt;
    f->follow(v[0]);
    // A window manager may go on naming a window that has closed (openbox
    // does while nothing else takes the focus): then none is active.
    if (!f->placement(v[0])) return std::nullopt;
    return static_cast<NativeWindowId>(v[0]);
  }

  std::optional<uint32_t> window_process_id(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return std::nullopt;
    auto v = f->property(w, atom("_NET_WM_PID"), XA_CARDINAL).items;
    if (v.empty()) return std::nullopt;
    return static_cast<uint32_t>(v[0]);
  }

  bool is_iconic(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return false;
    Atom wm_state = atom("WM_STATE");
    auto state = f->property(w, wm_state, wm_state).items;
    if (!state.empty() && state[0] == IconicState) return true;
    Atom hidden = atom("_NET_WM_STATE_HIDDEN");
    auto net = f->property(w, atom("_NET_WM_STATE"), XA_ATOM).items;
    return std::find(net.begin(), net.end(), hidden) != net.end();
  }

  bool is_full_screen(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return false;
    Atom full = atom("_NET_WM_STATE_FULLSCREEN");
    auto net = f->property(w, atom("_NET_WM_STATE"), XA_ATOM).items;
    return std::find(net.begin(), net.end(), full) != net.end();
  }

  bool is_visible(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return false;
    auto p = f->placement(w);
    return p && p->viewable;
  }

  std::optional<ScreenRect> window_rect(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return std::nullopt;
    auto p = f->placement(w);
    if (!p) return std::nullopt;
    ScreenRect r = p->rect;
    // The window manager's frame belongs to the window's outer rectangle.
    auto extents = f->property(w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL).items;
    if (extents.size() == 4) {
      r.left -= static_cast<int32_t>(extents[0]);
      r.right += static_cast<int32_t>(extents[1]);
      r.top -= static_cast<int32_t>(extents[2]);
      r.bottom += static_cast<int32_t>(extents[3]);
    }
    return r;
  }

  std::optional<WindowMonitor> window_monitor(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return std::nullopt;
    auto rect = window_rect(w);
    if (!rect) return std::nullopt;
    std::vector<WindowMonitor> monitors = f->monitors();
    // Without a primary output X treats the first monitor as the primary one.
    if (std::none_of(monitors.begin(), monitors.end(), [](const WindowMonitor& m) { return m.primary; })) {
      monitors.front().primary = true;
    }
    return nearest_monitor(monitors, *rect);
  }

  uint32_t current_process_id() override { return static_cast<uint32_t>(getpid()); }

  std::optional<std::string> process_image_path(uint32_t pid) override {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::vector<char> buf(4096);
    ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::nullopt;
    return std::string(buf.data(), static_cast<size_t>(n));
  }

  // X11 has no modal move/size loop that other clients can see.
  bool move_size_active() override { return false; }

  bool is_desktop_shell(NativeWindowId w) override {
    X11WindowFacts* f = thread_facts();
    if (!f) return false;
    Atom desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    for (unsigned long type : f->property(w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM).items) {
      if (type == desktop || type == dock) return true;
    }
    return false;
  }

  void raise_to_top(NativeWindowId w) override {
    Display* d = x11_thread_display();
    if (!d) return;
    thread_local X11KeepOnTop keep(d);
    keep.pass(w);
  }

 private:
  // The monitor with the largest overlap; with no overlap the closest one.
  static WindowMonitor nearest_monitor(const std::vector<WindowMonitor>& monitors, const ScreenRect& r) {
    const WindowMonitor* best = &monitors.front();
    int64_t best_overlap = -1;
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (const auto& m : monitors) {
      int64_t w = std::max<int64_t>(0, int64_t{std::min(r.right, m.rect.right)} - std::max(r.left, m.rect.left));
      int64_t h = std::max<int64_t>(0, int64_t{std::min(r.bottom, m.rect.bottom)} - std::max(r.top, m.rect.top));
      int64_t overlap = w * h;
      int64_t dx = std::max<int64_t>({0, int64_t{m.rect.left} - r.right, int64_t{r.left} - m.rect.right});
      int64_t dy = std::max<int64_t>({0, int64_t{m.rect.top} - r.bottom, int64_t{r.top} - m.rect.bottom});
      int64_t distance = dx * dx + dy * dy;
      if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
        best = &m;
        best_overlap = overlap;
        best_distance = distance;
      }
    }
    return *best;
  }
};

}  // namespace

std::unique_ptr<DesktopQueries> make_x11_desktop() { return std::make_unique<X11Desktop>(); }

}  // namespace zarvel
