#include "platform/gtk/scale_announcements.h"

#include <cstdint>
#include <span>
#include <vector>

#include "platform/linux/xsettings.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

class ScaleAnnouncements : public std::enable_shared_from_this<ScaleAnnouncements> {
 public:
  ScaleAnnouncements(GtkWidget* toplevel, std::weak_ptr<WindowZoomChange> change)
      : toplevel_(toplevel), change_(std::move(change)) {
    Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(toplevel_));
    settings_atom_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const char* fixed = g_getenv("GDK_SCALE");
    fixed_scale_ = fixed && *fixed;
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
    if (self->passing_ > 0) {  // one given back
      --self->passing_;
      return GDK_FILTER_CONTINUE;
    }
    if (self->held_.empty() && !self->announces_new_scale(event->xproperty.window)) return GDK_FILTER_CONTINUE;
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

  // Whether the settings now on `manager` name another window scale than
  // the window's. Read before GDK reads them, in the same way.
  bool announces_new_scale(::Window manager) const {
    GdkWindow* gw = gtk_widget_get_window(toplevel_);
    if (fixed_scale_ || !gw) return false;
    GdkDisplay* gdk = gtk_widget_get_display(toplevel_);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(gdk);
    const int read = XGetWindowProperty(display, manager, settings_atom_, 0, 0x7fffffff / 4, False, settings_atom_,
                                        &type, &format, &count, &after, &data);
    const bool failed = gdk_x11_display_error_trap_pop(gdk) != 0 || read != Success;
    std::optional<std::map<std::string, int32_t>> integers;
    if (!failed && data && format == 8) integers = xsettings_integers(std::span<const uint8_t>(data, count));
    if (data) XFree(data);
    if (!integers) return false;
    const auto named = integers->find("Gdk/WindowScalingFactor");
    const int scale = named == integers->end() || named->second < 1 ? 1 : named->second;
    return scale != gdk_window_get_scale_factor(gw);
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
  Atom settings_atom_ = None;
  bool fixed_scale_ = false;
  std::vector<XEvent> held_;
  int passing_ = 0;  // announcements given back, to let through as they come again
};

}  // namespace

std::shared_ptr<void> hold_scale_announcements(GtkWidget* toplevel, const std::shared_ptr<WindowZoomChange>& change) {
  return std::make_shared<ScaleAnnouncements>(toplevel, change);
}

}  // namespace zarvel
