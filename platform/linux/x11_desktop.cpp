// DesktopQueries over X11 and /proc: the active window from the window
// manager's _NET_ACTIVE_WINDOW, its owner from _NET_WM_PID, its monitor from
// RandR. Every thread gets its own Display connection.
//
// X errors (a window that vanished between two requests) must not end the
// process: requests go through x11_thread_display.h.
#include "platform/linux/linux_platform.h"
#include "platform/services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include "platform/linux/x11_thread_display.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace zarvel {
namespace {

Display* thread_display() { return x11_thread_display(); }
Atom atom(Display* d, const char* name) { return x11_atom(d, name); }
std::vector<unsigned long> long_property(Display* d, ::Window w, const char* name, Atom type) {
  return x11_long_property(d, w, name, type);
}

class X11Desktop : public DesktopQueries {
 public:
  std::optional<NativeWindowId> foreground_window() override {
    Display* d = thread_display();
    if (!d) return std::nullopt;
    auto v = long_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (v.empty() || v[0] == 0) return std::nullopt;
    return static_cast<NativeWindowId>(v[0]);
  }

  std::optional<uint32_t> window_process_id(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return std::nullopt;
    auto v = long_property(d, w, "_NET_WM_PID", XA_CARDINAL);
    if (v.empty()) return std::nullopt;
    return static_cast<uint32_t>(v[0]);
  }

  std::optional<std::string> window_class(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return std::nullopt;
    XClassHint hint{nullptr, nullptr};
    int got = 0;
    bool ok = without_x_error(d, [&] { got = XGetClassHint(d, w, &hint); });
    std::optional<std::string> out;
    if (ok && got && hint.res_class) out = std::string(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return out;
  }

  bool is_iconic(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return false;
    Atom wm_state = atom(d, "WM_STATE");
    auto state = long_property(d, w, "WM_STATE", wm_state);
    if (!state.empty() && state[0] == IconicState) return true;
    Atom hidden = atom(d, "_NET_WM_STATE_HIDDEN");
    auto net = long_property(d, w, "_NET_WM_STATE", XA_ATOM);
    return std::find(net.begin(), net.end(), hidden) != net.end();
  }

  bool is_visible(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return false;
    XWindowAttributes attrs{};
    int got = 0;
    bool ok = without_x_error(d, [&] { got = XGetWindowAttributes(d, w, &attrs); });
    return ok && got && attrs.map_state == IsViewable;
  }

  std::optional<ScreenRect> window_rect(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return std::nullopt;
    XWindowAttributes attrs{};
    int got = 0;
    int x = 0, y = 0;
    ::Window child = 0;
    bool ok = without_x_error(d, [&] {
      got = XGetWindowAttributes(d, w, &attrs);
      if (got) XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    });
    if (!ok || !got) return std::nullopt;
    ScreenRect r{x, y, x + attrs.width, y + attrs.height};
    // The window manager's frame belongs to the window's outer rectangle.
    auto extents = long_property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4) {
      r.left -= static_cast<int32_t>(extents[0]);
      r.right += static_cast<int32_t>(extents[1]);
      r.top -= static_cast<int32_t>(extents[2]);
      r.bottom += static_cast<int32_t>(extents[3]);
    }
    return r;
  }

  std::optional<WindowMonitor> window_monitor(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return std::nullopt;
    auto rect = window_rect(w);
    if (!rect) return std::nullopt;
    std::vector<WindowMonitor> monitors;
    int count = 0;
    XRRMonitorInfo* info = nullptr;
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(d, &event_base, &error_base)) {
      without_x_error(d, [&] { info = XRRGetMonitors(d, DefaultRootWindow(d), True, &count); });
    }
    for (int i = 0; info && i < count; ++i) {
      monitors.push_back({{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                          info[i].primary != 0});
    }
    if (info) XRRFreeMonitors(info);
    if (monitors.empty()) {
      Screen* s = DefaultScreenOfDisplay(d);
      monitors.push_back({{0, 0, WidthOfScreen(s), HeightOfScreen(s)}, true});
    }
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
    Display* d = thread_display();
    if (!d) return false;
    Atom desktop = atom(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
    Atom dock = atom(d, "_NET_WM_WINDOW_TYPE_DOCK");
    for (unsigned long type : long_property(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
      if (type == desktop || type == dock) return true;
    }
    return false;
  }

  void raise_to_top(NativeWindowId w) override {
    Display* d = thread_display();
    if (!d) return;
    without_x_error(d, [&] { XRaiseWindow(d, w); });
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
