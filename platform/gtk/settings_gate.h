// The gate between the desktop's settings (XSETTINGS) and GDK. GDK reads
// the settings manager's property and takes what it finds on three
// routes: any property change on the manager window it watches, a MANAGER
// message on the root for the settings selection (it takes up the new
// owner), and that manager window destroyed (likewise). One filter sees
// each route before GDK does, reads the property and asks the rule of
// gdk_settings_rule.h: what the rule refuses is kept from GDK (the event
// removed) and reported; what it takes goes on to GDK, and its window
// scale and font DPI are applied by the program (applied_settings.h).
//
// The X server is never held between the check and GDK's own read: GDK's
// scale is fixed, so no scale it reads is applied, and what is left for a
// writer to swap in those microseconds (a setting GDK's parser cannot
// take) is accepted: any client of the display can end any other.
//
// A new owner whose settings are refused is watched here until they are
// taken; GDK is then given a MANAGER message to take it up, checked in
// turn.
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
#include "platform/gtk/applied_settings.h"
#include "platform/linux/gdk_settings_rule.h"
#include "platform/refusal_bursts.h"
#include "platform/settings_settling.h"

typedef union _XEvent XEvent;

namespace zarvel {

class WindowZoomChange;

class SettingsGate {
 public:
  // A refusal of the settings read, or a change passed over unread.
  enum class Refusal { kChecked, kUnread };

  // `page` is the page's size in CSS px and `scale_fixed` what
  // window_scale_fixed_by_user() said at the start; `settling` holds the
  // refusals made before GTK started. `refused` hears the refusals and
  // the changes passed over, each kind merged as RefusalBursts merges them.
  SettingsGate(GdkDisplay* display, Extent page, bool scale_fixed, SettingsSettling settling,
               std::function<void(Refusal, const RefusalReport&)> refused);
  ~SettingsGate();

  // New window scales are applied once the island's window is covered by
  // `change`.
  void cover_scales_with(std::weak_ptr<WindowZoomChange> change);

  // The rule's verdict on the settings a GTK client starting now would read
  // (the selection owner's, whoever watches it).
  Result<std::optional<int>> verdict_now() const;

  // When the last refusal was made; none before the first.
  std::optional<Clock::TimePoint> last_refusal() const { return settling_.last_refusal(); }

  // From when settings taken now count as settled (settings_settling.h);
  // none where nothing was ever refused.
  std::optional<Clock::TimePoint> settled_at() const { return settling_.settled_at(); }

  // Whether an announcement has come that this filter has yet to see (a
  // round trip: any the server has sent by now): until it has, what the
  // settings hold now says little of what they will, nor what a web
  // process that read them on its own met.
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
  // The rule's verdict on a manager's settings, and the font DPI they name.
  struct Reading {
    Result<std::optional<int>> verdict;
    std::optional<int32_t> font_dpi;
  };
  Route route_of(const XEvent& event) const;
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent* event, gpointer data);
  static gboolean tell_listeners(gpointer data);
  static gboolean end_refusal_window(gpointer data);
  bool later_change_queued(const XEvent& event);
  int queued_matching(const std::function<bool(const XEvent&)>& matches) const;
  GdkFilterReturn on_manager_property();
  GdkFilterReturn on_new_manager(XEvent* event);
  GdkFilterReturn on_candidate(XEvent* event);
  Reading read(unsigned long manager) const;
  void take(const Reading& reading);
  void refuse(Refusal kind, const std::string& why);
  void arm_refusal_timer();
  void watch_candidate(unsigned long owner);
  void forget_candidate();
  void put_back_manager_message(unsigned long owner);
  SettingsBounds bounds() const;

  GdkDisplay* display_;
  const Extent page_;
  const bool scale_fixed_;
  std::function<void(Refusal, const RefusalReport&)> refused_;
  unsigned long root_ = 0;
  unsigned long selection_ = 0;  // _XSETTINGS_S<screen>
  unsigned long manager_message_ = 0;  // MANAGER
  // The manager window GDK watches: the owner it took up last.
  unsigned long gdk_manager_ = 0;
  // A newer owner whose settings were refused, watched here.
  unsigned long candidate_ = 0;
  // The end of GDK's manager, kept from GDK while it has no new one.
  std::unique_ptr<XEvent> gdk_manager_gone_;
  guint listeners_source_ = 0;
  RefusalBursts bursts_;    // of the refusals
  RefusalBursts unread_;    // of the changes passed over
  guint refusal_timer_ = 0;
  SettingsSettling settling_;
  // Property changes of the window below queued after the one being
  // handled, found by a look through the queue; each is passed over as it
  // comes, the last one read.
  unsigned long queued_changes_window_ = 0;
  int queued_changes_ = 0;
  std::shared_ptr<AppliedSettings> applied_;
  std::vector<std::function<bool()>> listeners_;
};

}  // namespace zarvel
