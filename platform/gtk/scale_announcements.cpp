#include "platform/gtk/scale_announcements.h"

#include <cstdint>
#include <span>
#include <vector>

#include "platform/linux/announced_window_scale.h"
#include "platform/linux/xsettings.h"
#include "platform/linux/xsettings_property.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

class ScaleAnnouncements : public std::enable_shared_from_this<ScaleAnnouncements> {
 public:
  ScaleAnnouncements(GtkWidget* toplevel, std::weak_ptr<WindowZoomChange> change, Extent page,
                     std::function<void(const std::string&)> refused)
      : toplevel_(toplevel), change_(std::move(change)), page_(page), refused_(std::move(refused)) {
    Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(toplevel_));
    settings_atom_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    fixed_scale_ = g_getenv("GDK_SCALE") != nullptr;
    gdk_window_add_filter(nullptr, filter, this);
  }

  ~ScaleAnnouncements() {
    gdk_window_remove_filter(nullptr, filter, this);
    release();
  }

  ScaleAnnouncements(const ScaleAnnouncements&) = delete;
  ScaleAnnouncements& operator=(const ScaleAnnouncements&) = delete;

 private:
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<ScaleAnnouncements*>(data);
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type != PropertyNotify || event->xproperty.atom != self->settings_atom_) return GDK_FILTER_CONTINUE;
    const bool given_back = self->passing_ > 0;
    if (given_back) --self->passing_;
    const Result<std::optional<int>> scale = self->announced_scale(event->xproperty.window);
    if (!scale.ok()) {
      // A held one read again finds what a later announcement wrote, which
      // that one reports.
      if (!given_back && self->refused_) self->refused_(scale.error());
      self->fix_scale_of_what_starts();
      return GDK_FILTER_REMOVE;
    }
    if (given_back) return GDK_FILTER_CONTINUE;
    if (self->held_.empty() && !self->is_new(scale.value())) return GDK_FILTER_CONTINUE;
    const bool first = self->held_.empty();
    self->held_.push_back(*event);
    if (first) {
      if (auto change = self->change_.lock()) {
        change->cover_then([weak = self->weak_from_this()] {
          if (auto announcements = weak.lock()) announcements->release();
        });
      } else {
        self->release();
      }
    }
    return GDK_FILTER_REMOVE;
  }

  // The window scale GDK will take from the settings now on `manager`
  // (none: it keeps its own), or why they must be kept from it.
  Result<std::optional<int>> announced_scale(::Window manager) const {
    GdkDisplay* gdk = gtk_widget_get_display(toplevel_);
    gdk_x11_display_error_trap_push(gdk);
    Result<std::vector<uint8_t>> property = read_xsettings_property(GDK_DISPLAY_XDISPLAY(gdk), manager);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    if (!property.ok()) return Error{property.error()};
    if (fixed_scale_) {
      Status readable = xsettings_integer(property.value(), "Gdk/WindowScalingFactor").status();
      if (!readable.ok()) return Error{readable.error()};
      return std::optional<int>();
    }
    return announced_window_scale(property.value(), largest_window_scale(page_, monitors()));
  }

  // The page's web processes run GDK on the same display and read the same
  // announcement: one ends on a scale below 1, and its replacement would
  // end likewise as it starts while the scale stands. From the first
  // refusal on, what the program starts takes no scale from the desktop;
  // the page is drawn at the window's scale whatever theirs is.
  void fix_scale_of_what_starts() {
    if (!g_getenv("GDK_SCALE")) g_setenv("GDK_SCALE", "1", TRUE);
  }

  // Each monitor's size in device px.
  std::vector<Extent> monitors() const {
    GdkDisplay* display = gtk_widget_get_display(toplevel_);
    std::vector<Extent> out;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle geometry;
      gdk_monitor_get_geometry(monitor, &geometry);
      const int scale = gdk_monitor_get_scale_factor(monitor);
      out.push_back(Extent{double(geometry.width) * scale, double(geometry.height) * scale});
    }
    return out;
  }

  bool is_new(std::optional<int> scale) const {
    GdkWindow* gw = gtk_widget_get_window(toplevel_);
    return scale && gw && *scale != gdk_window_get_scale_factor(gw);
  }

  // Gives the held announcements back to GDK's queue, in their order (each
  // goes to the queue's head), to be read at the loop's next turn.
  void release() {
    if (held_.empty()) return;
    Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(toplevel_));
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) XPutBackEvent(display, &*it);
    passing_ += static_cast<int>(held_.size());
    held_.clear();
  }

  GtkWidget* toplevel_;
  std::weak_ptr<WindowZoomChange> change_;
  const Extent page_;
  std::function<void(const std::string&)> refused_;
  Atom settings_atom_ = None;
  bool fixed_scale_ = false;
  std::vector<XEvent> held_;
  int passing_ = 0;  // announcements given back, to let through as they come again
};

}  // namespace

std::shared_ptr<void> hold_scale_announcements(GtkWidget* toplevel, const std::shared_ptr<WindowZoomChange>& change,
                                               Extent page, std::function<void(const std::string&)> refused) {
  return std::make_shared<ScaleAnnouncements>(toplevel, change, page, std::move(refused));
}

}  // namespace zarvel
