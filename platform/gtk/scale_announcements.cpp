#include "platform/gtk/scale_announcements.h"

// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// An event given back comes again as the same bytes.
bool same_event(const XEvent& a, const XEvent& b) {
  return a.type == b.type && a.xany.serial == b.xany.serial && a.xany.window == b.xany.window;
}

}  // namespace

ScaleAnnouncements::ScaleAnnouncements(GtkWidget* toplevel, std::weak_ptr<WindowZoomChange> change)
    : toplevel_(toplevel), change_(std::move(change)) {}

ScaleAnnouncements::~ScaleAnnouncements() { release(); }

bool ScaleAnnouncements::given_back(const XEvent& event) {
  if (passing_.empty() || !same_event(passing_.front(), event)) return false;
  passing_.pop_front();
  return true;
}

bool ScaleAnnouncements::hold(const XEvent& event, std::optional<int> scale) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  const bool new_scale = scale && gw && *scale != gdk_window_get_scale_factor(gw);
  if (held_.empty() && !new_scale) return false;
  const bool first = held_.empty();
  held_.push_back(event);
  if (first) {
    if (auto change = change_.lock()) {
      change->cover_then([weak = weak_from_this()] {
        if (auto announcements = weak.lock()) announcements->release();
      });
    } else {
      release();
    }
  }
  return true;
}

// Gives the held announcements back to GDK's queue, in their order (each
// goes to the queue's head), to be read at the loop's next turn.
void ScaleAnnouncements::release() {
  if (held_.empty()) return;
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(toplevel_));
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) XPutBackEvent(display, &*it);
  passing_.insert(passing_.end(), held_.begin(), held_.end());
  held_.clear();
}

}  // namespace zarvel

