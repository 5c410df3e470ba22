#include "platform/gtk/settings_gate.h"

#include <chrono>
#include <utility>

#include "platform/gtk/scale_announcements.h"
#include "platform/linux/xsettings_property.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// Each monitor's size in device px.
std::vector<Extent> monitors_of(GdkDisplay* display) {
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

}  // namespace

SettingsGate::SettingsGate(GdkDisplay* display, Extent page, bool scale_fixed,
                           std::function<void(const RefusalReport&)> refused)
    : display_(display), page_(page), scale_fixed_(scale_fixed), refused_(std::move(refused)) {
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const int screen = DefaultScreen(x);
  root_ = RootWindow(x, screen);
  selection_ = XInternAtom(x, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
  manager_message_ = XInternAtom(x, "MANAGER", False);
  // GDK took up the owner as it opened the display a moment ago, and has
  // handled no event since: an owner that came after has its MANAGER
  // message still queued, and it comes through here.
  gdk_manager_ = XGetSelectionOwner(x, selection_);
  gdk_window_add_filter(nullptr, filter, this);
}

SettingsGate::~SettingsGate() {
  gdk_window_remove_filter(nullptr, filter, this);
  if (release_source_) {
    g_source_remove(release_source_);
    gdk_x11_display_ungrab(display_);
  }
  if (refusal_timer_) g_source_remove(refusal_timer_);
  if (listeners_source_) g_source_remove(listeners_source_);
  forget_candidate();
}

std::shared_ptr<void> SettingsGate::hold_scales_for(GtkWidget* toplevel,
                                                    const std::shared_ptr<WindowZoomChange>& change) {
  auto scales = std::make_shared<ScaleAnnouncements>(toplevel, change);
  scales_ = scales;
  return scales;
}

void SettingsGate::after_announcements(std::function<bool()> listener) { listeners_.push_back(std::move(listener)); }

SettingsGate::Route SettingsGate::route_of(const XEvent& event) const {
  const unsigned long window = event.xany.window;
  if (event.type == ClientMessage && window == root_ && event.xclient.message_type == manager_message_ &&
      static_cast<unsigned long>(event.xclient.data.l[1]) == selection_) {
    return Route::kNewManager;
  }
  if (!window) return Route::kNone;
  // First: the server hands a new client the ids of one gone, and a daemon
  // started again can own a window of the same id as GDK's old manager.
  if (window == candidate_ && (event.type == PropertyNotify || event.type == DestroyNotify)) return Route::kCandidate;
  if (window == gdk_manager_) {
    // GDK reads the settings on any property change of its manager window,
    // whichever property changed.
    if (event.type == PropertyNotify) return Route::kManagerProperty;
    if (event.type == DestroyNotify) return Route::kNewManager;
  }
  return Route::kNone;
}

GdkFilterReturn SettingsGate::filter(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* gate = static_cast<SettingsGate*>(data);
  XEvent* event = static_cast<XEvent*>(native);
  // GDK is done with the event before: its read, if it made one, is over.
  if (gate->release_source_) {
    g_source_remove(gate->release_source_);
    release_server(gate);
  }
  // Asked of every event: one given back comes first in the queue whatever
  // its route has become since.
  auto scales = gate->scales_.lock();
  const bool given_back = scales && scales->given_back(*event);
  const Route route = gate->route_of(*event);
  if (route == Route::kNone) return GDK_FILTER_CONTINUE;
  if (route == Route::kManagerProperty && !given_back && gate->later_change_queued(*event)) {
    return GDK_FILTER_REMOVE;
  }
  gate->hold_server();
  if (!gate->listeners_source_) gate->listeners_source_ = g_idle_add(tell_listeners, gate);
  switch (route) {
    case Route::kManagerProperty: return gate->on_manager_property(event, given_back);
    case Route::kNewManager: return gate->on_new_manager(event, given_back);
    case Route::kCandidate: return gate->on_candidate(event);
    case Route::kNone: break;
  }
  return GDK_FILTER_CONTINUE;
}

// A client that writes the settings as fast as the server takes them fills
// the queue with their changes: GDK reads the property as it stands when
// it handles one, so all but the last queued are passed over, neither read
// nor checked, and a flood costs a read a batch rather than a read a write.
bool SettingsGate::later_change_queued(const XEvent& event) {
  const unsigned long window = event.xany.window;
  if (queued_changes_ > 0 && queued_changes_window_ == window) {
    --queued_changes_;
    return true;
  }
  struct Look {
    unsigned long window;
    int changes;
  } look{window, 0};
  XEvent unused;
  // Looks through every queued event (and what has come in), taking none.
  XCheckIfEvent(
      GDK_DISPLAY_XDISPLAY(display_), &unused,
      [](Display*, XEvent* queued, XPointer data) -> Bool {
        auto* look = reinterpret_cast<Look*>(data);
        if (queued->type == PropertyNotify && queued->xproperty.window == look->window) ++look->changes;
        return False;
      },
      reinterpret_cast<XPointer>(&look));
  if (look.changes == 0) return false;
  queued_changes_window_ = window;
  queued_changes_ = look.changes - 1;
  return true;
}

bool SettingsGate::announcements_queued() const {
  struct Look {
    const SettingsGate* gate;
    bool found;
  } look{this, false};
  XEvent unused;
  XCheckIfEvent(
      GDK_DISPLAY_XDISPLAY(display_), &unused,
      [](Display*, XEvent* queued, XPointer data) -> Bool {
        auto* look = reinterpret_cast<Look*>(data);
        look->found = look->found || look->gate->route_of(*queued) != Route::kNone;
        return False;
      },
      reinterpret_cast<XPointer>(&look));
  return look.found;
}

GdkFilterReturn SettingsGate::on_manager_property(XEvent* event, bool given_back) {
  const Result<std::optional<int>> verdict = verdict_on(gdk_manager_);
  if (!verdict.ok()) {
    // One given back is read again and finds what a later announcement
    // wrote, which that one reports.
    if (!given_back) refuse(verdict.error());
    return GDK_FILTER_REMOVE;
  }
  return let_through(event, verdict, given_back);
}

GdkFilterReturn SettingsGate::on_new_manager(XEvent* event, bool given_back) {
  // What GDK takes up now: the owner as it finds it under the same grab.
  const unsigned long owner = XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display_), selection_);
  const Result<std::optional<int>> verdict = verdict_on(owner);
  if (!verdict.ok()) {
    // A new owner is heard of twice, by its MANAGER message and by the end
    // of the one before, in either order; once refused it is watched, and
    // what it writes next comes as its own announcement.
    if (!given_back && owner != candidate_) refuse(verdict.error());
    // GDK stays with the manager it has, a newer one watched here until its
    // settings are taken. The end of its old one is given to GDK once it
    // took up another, to let go of that window then.
    if (event->type == DestroyNotify) gdk_manager_gone_ = std::make_unique<XEvent>(*event);
    // An owner of the id of GDK's manager, that one gone, is a new window,
    // whose events no one has asked for yet.
    if (owner != gdk_manager_ || gdk_manager_gone_) watch_candidate(owner);
    return GDK_FILTER_REMOVE;
  }
  const GdkFilterReturn through = let_through(event, verdict, given_back);
  if (through == GDK_FILTER_CONTINUE) {
    if (candidate_ == owner) {
      candidate_ = 0;  // GDK selects the same events on it
    } else {
      forget_candidate();
    }
    gdk_manager_ = owner;
    queued_changes_ = 0;
    if (gdk_manager_gone_) {
      XPutBackEvent(GDK_DISPLAY_XDISPLAY(display_), gdk_manager_gone_.get());
      gdk_manager_gone_.reset();
    }
  }
  return through;
}

GdkFilterReturn SettingsGate::on_candidate(XEvent* event) {
  if (event->type == DestroyNotify) {
    // Gone before its settings were taken: GDK never saw it. A newer owner
    // announces itself with a MANAGER message of its own.
    candidate_ = 0;
  } else {
    const Result<std::optional<int>> verdict = verdict_on(candidate_);
    if (verdict.ok()) {
      take_up_candidate();
    } else {
      refuse(verdict.error());
    }
  }
  // No window of GDK's: nothing there for it.
  return GDK_FILTER_REMOVE;
}

GdkFilterReturn SettingsGate::let_through(XEvent* event, const Result<std::optional<int>>& verdict, bool given_back) {
  auto scales = scales_.lock();
  if (!given_back && scales && scales->hold(*event, verdict.value())) return GDK_FILTER_REMOVE;
  return GDK_FILTER_CONTINUE;
}

// Taken here, before the check's read, and kept until GDK is done with the
// event: GDK reads its settings after this filter, in the same dispatch,
// and must find the bytes that were checked. Let go as the next event comes
// to this filter, or at the loop's next turn where none does. GDK's own
// grab inside nests with it.
void SettingsGate::hold_server() {
  if (release_source_) return;
  gdk_x11_display_grab(display_);
  release_source_ = g_idle_add_full(G_PRIORITY_HIGH, release_server, this, nullptr);
}

gboolean SettingsGate::release_server(gpointer data) {
  auto* gate = static_cast<SettingsGate*>(data);
  gate->release_source_ = 0;
  gdk_x11_display_ungrab(gate->display_);
  return G_SOURCE_REMOVE;
}

// Out of the filter, the server let go: a listener may start a web process.
gboolean SettingsGate::tell_listeners(gpointer data) {
  auto* gate = static_cast<SettingsGate*>(data);
  gate->listeners_source_ = 0;
  std::vector<std::function<bool()>> listeners = std::move(gate->listeners_);
  gate->listeners_.clear();
  for (auto& listener : listeners) {
    if (!listener()) gate->listeners_.push_back(std::move(listener));
  }
  return G_SOURCE_REMOVE;
}

SettingsBounds SettingsGate::bounds() const {
  const std::vector<Extent> monitors = monitors_of(display_);
  return SettingsBounds{largest_window_scale(page_, monitors), scale_fixed_};
}

Result<std::optional<int>> SettingsGate::verdict_on(unsigned long manager) const {
  gdk_x11_display_error_trap_push(display_);
  const SettingsProperty property = read_xsettings_property(GDK_DISPLAY_XDISPLAY(display_), manager);
  gdk_x11_display_error_trap_pop_ignored(display_);
  return settings_gdk_may_read(property, bounds());
}

Result<std::optional<int>> SettingsGate::verdict_now() const {
  return verdict_on(XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display_), selection_));
}

void SettingsGate::refuse(const std::string& why) {
  const Clock::TimePoint now = std::chrono::steady_clock::now();
  settling_.refused(now);
  if (std::optional<RefusalReport> report = bursts_.refused(now, why)) refused_(*report);
  arm_refusal_timer();
}

void SettingsGate::arm_refusal_timer() {
  const std::optional<Clock::TimePoint> end = bursts_.window_end();
  if (refusal_timer_ || !end) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now());
  refusal_timer_ = g_timeout_add(guint(std::max<int64_t>(wait.count(), 0)), end_refusal_window, this);
}

gboolean SettingsGate::end_refusal_window(gpointer data) {
  auto* gate = static_cast<SettingsGate*>(data);
  gate->refusal_timer_ = 0;
  if (std::optional<RefusalReport> summary = gate->bursts_.window_ended(std::chrono::steady_clock::now())) {
    gate->refused_(*summary);
  }
  gate->arm_refusal_timer();
  return G_SOURCE_REMOVE;
}

// Its property changes and its end come to GDK's connection from now on,
// and through this filter; selected under the server's grab, so nothing
// changes between the check and the selection.
void SettingsGate::watch_candidate(unsigned long owner) {
  if (owner == candidate_) return;
  forget_candidate();
  if (!owner) return;
  gdk_x11_display_error_trap_push(display_);
  XSelectInput(GDK_DISPLAY_XDISPLAY(display_), owner, PropertyChangeMask | StructureNotifyMask);
  gdk_x11_display_error_trap_pop_ignored(display_);
  candidate_ = owner;
}

// The server keeps a selection for as long as the window lives, each
// event read or not: one no longer wanted is taken back.
void SettingsGate::forget_candidate() {
  if (!candidate_) return;
  gdk_x11_display_error_trap_push(display_);
  XSelectInput(GDK_DISPLAY_XDISPLAY(display_), candidate_, NoEventMask);
  gdk_x11_display_error_trap_pop_ignored(display_);
  candidate_ = 0;
}

// GDK takes up a new owner only on a MANAGER message: one is put at the head
// of its queue, which comes through this filter and is checked again.
void SettingsGate::take_up_candidate() {
  Display* display = GDK_DISPLAY_XDISPLAY(display_);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.display = display;
  message.xclient.window = root_;
  message.xclient.message_type = manager_message_;
  message.xclient.format = 32;
  message.xclient.data.l[0] = CurrentTime;
  message.xclient.data.l[1] = long(selection_);
  message.xclient.data.l[2] = long(candidate_);
  XPutBackEvent(display, &message);
}

}  // namespace zarvel
