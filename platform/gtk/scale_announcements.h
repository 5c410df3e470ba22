// Announcements of another window scale (Gdk/WindowScalingFactor), held
// back until the island's window is covered by its picture: GDK resizes the
// window the moment it reads such an announcement, around its old corner,
// and the window's new place can only follow after, so the island would be
// seen off its place in between. Those that come while one is held wait
// behind it, in order, and all are given back to GDK's queue once the
// window is covered, to be checked again as they come (settings_gate.h):
// GDK reads the settings as they are when it handles an announcement.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gtk/window_zoom_change.h"

typedef union _XEvent XEvent;

namespace zarvel {

class ScaleAnnouncements : public std::enable_shared_from_this<ScaleAnnouncements> {
 public:
  ScaleAnnouncements(GtkWidget* toplevel, std::weak_ptr<WindowZoomChange> change);
  // Gives back what it holds.
  ~ScaleAnnouncements();

  // True when `event` is one given back here (counted off): it was held
  // once, and goes on to GDK if it is still taken.
  bool given_back(const XEvent& event);

  // True when `event`, from which GDK would take the window scale `scale`
  // (none: it keeps its own), is held: it names another scale than the
  // window's, or comes behind one held.
  bool hold(const XEvent& event, std::optional<int> scale);

  ScaleAnnouncements(const ScaleAnnouncements&) = delete;
  ScaleAnnouncements& operator=(const ScaleAnnouncements&) = delete;

 private:
  void release();

  GtkWidget* toplevel_;
  std::weak_ptr<WindowZoomChange> change_;
  std::vector<XEvent> held_;
  // Those given back and not yet seen again, oldest first.
  std::deque<XEvent> passing_;
};

}  // namespace zarvel
