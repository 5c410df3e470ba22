// The gate between the desktop's settings (XSETTINGS) and GDK. GDK reads
// the settings manager's property and applies what it finds, unchecked, on
// three routes: any property change on the manager window it watches, a
// MANAGER message on the root for the settings selection (it takes up the
// new owner), and that manager window destroyed (likewise). One filter sees
// each route before GDK does, takes the X server before it reads, and keeps
// it until GDK's own read of the same event is done, so that GDK reads only
// bytes the rule of gdk_settings_rule.h took.
//
// Refused settings are kept from GDK (the event removed) and reported. A
// new owner whose settings are refused is watched here until they are
// taken; GDK is then given a MANAGER message to take it up, checked in
// turn. A taken announcement may still be held back for the window's cover
// (scale_announcements.h).
//
// Internal to platform/gtk/; loop thread only. Made right after GDK opens
// the display, before any event is handled, and kept for the whole run.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/gdk_settings_rule.h"
#include "platform/refusal_bursts.h"
#include "platform/settings_settling.h"

typedef union _XEvent XEvent;

namespace zarvel {

class ScaleAnnouncements;
class WindowZoomChange;

class SettingsGate {
 public:
  // `page` is the page's size in CSS px and `scale_fixed` what
  // window_scale_fixed_by_user() said at the start. `refused` hears the
  // refusals, merged as RefusalBursts merges them.
  SettingsGate(GdkDisplay* display, Extent page, bool scale_fixed, std::function<void(const RefusalReport&)> refused);
  ~SettingsGate();

  // Holds announcements of a new window scale for `toplevel`'s cover, for
  // as long as the returned value is kept.
  std::shared_ptr<void> hold_scales_for(GtkWidget* toplevel, const std::shared_ptr<WindowZoomChange>& change);

  // The rule's verdict on the settings a GTK client starting now would read
  // (the selection owner's, whoever watches it).
  Result<std::optional<int>> verdict_now() const;

  // When the last refusal was made; none before the first.
  std::optional<Clock::TimePoint> last_refusal() const { return settling_.last_refusal(); }

  // From when settings taken now count as settled (settings_settling.h);
  // none where nothing was ever refused.
  std::optional<Clock::TimePoint> settled_at() const { return settling_.settled_at(); }

  // Whether an announcement has come that this filter has yet to see: until
  // it has, what the settings hold now says little of what they will.
  bool announcements_queued() const;

  // Calls `listener` once after each announcement on any route has been
  // handled (and GDK's read of it done), until it returns true.
  void after_announcements(std::function<bool()> listener);

  SettingsGate(const SettingsGate&) = delete;
  SettingsGate& operator=(const SettingsGate&) = delete;

 private:
  // What GDK does with an event of the settings: reads its manager's
  // property again, takes up the selection's owner, or nothing, where it is
  // an event of the new owner watched here.
  enum class Route { kNone, kManagerProperty, kNewManager, kCandidate };
  Route route_of(const XEvent& event) const;
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent* event, gpointer data);
  static gboolean release_server(gpointer data);
  static gboolean tell_listeners(gpointer data);
  static gboolean end_refusal_window(gpointer data);
  bool later_change_queued(const XEvent& event);
  GdkFilterReturn on_manager_property(XEvent* event, bool given_back);
  GdkFilterReturn on_new_manager(XEvent* event, bool given_back);
  GdkFilterReturn on_candidate(XEvent* event);
  GdkFilterReturn let_through(XEvent* event, const Result<std::optional<int>>& verdict, bool given_back);
  void hold_server();
  Result<std::optional<int>> verdict_on(unsigned long manager) const;
  void refuse(const std::string& why);
  void arm_refusal_timer();
  void watch_candidate(unsigned long owner);
  void forget_candidate();
  void take_up_candidate();
  SettingsBounds bounds() const;

  GdkDisplay* display_;
  const Extent page_;
  const bool scale_fixed_;
  std::function<void(const RefusalReport&)> refused_;
  unsigned long root_ = 0;
  unsigned long selection_ = 0;  // _XSETTINGS_S<screen>
  unsigned long manager_message_ = 0;  // MANAGER
  // The manager window GDK watches: the owner it took up last.
  unsigned long gdk_manager_ = 0;
  // A newer owner whose settings were refused, watched here.
  unsigned long candidate_ = 0;
  // The end of GDK's manager, kept from GDK while it has no new one.
  std::unique_ptr<XEvent> gdk_manager_gone_;
  guint release_source_ = 0;  // while the server is held
  guint listeners_source_ = 0;
  RefusalBursts bursts_;
  guint refusal_timer_ = 0;
  SettingsSettling settling_;
  // Property changes of the window below queued after the one being
  // handled, found by a look through the queue; each is passed over as it
  // comes, the last one read.
  unsigned long queued_changes_window_ = 0;
  int queued_changes_ = 0;
  std::weak_ptr<ScaleAnnouncements> scales_;
  std::vector<std::function<bool()>> listeners_;
};

}  // namespace zarvel
