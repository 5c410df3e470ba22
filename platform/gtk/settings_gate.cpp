#include "platform/gtk/settings_gate.h"

#include <chrono>
#include <utility>

#include "platform/linux/announced_font_dpi.h"
#include "platform/linux/x11_monitors.h"
#include "platform/linux/xsettings_property.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {

SettingsGate::SettingsGate(GdkDisplay* display, Extent page, bool scale_fixed, SettingsSettling settling,
                           std::function<void(Refusal, const RefusalReport&)> refused)
    : display_(display),
      page_(page),
      scale_fixed_(scale_fixed),
      refused_(std::move(refused)),
      settling_(settling),
      applied_(std::make_shared<AppliedSettings>(display, scale_fixed)) {
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const int screen = DefaultScreen(x);
  root_ = RootWindow(x, screen);
  selection_ = XInternAtom(x, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
  manager_message_ = XInternAtom(x, "MANAGER", False);
  // GDK took up the owner as it opened the display a moment ago, and has
  // handled no event since: an owner that came after has its MANAGER
  // message still queued, and it comes through here.
  gdk_manager_ = XGetSelectionOwner(x, selection_);
  const Reading reading = read(gdk_manager_);
  if (reading.verdict.ok()) take(reading);
  gdk_window_add_filter(nullptr, filter, this);
}

SettingsGate::~SettingsGate() {
  gdk_window_remove_filter(nullptr, filter, this);
  if (refusal_timer_) g_source_remove(refusal_timer_);
  if (listeners_source_) g_source_remove(listeners_source_);
  forget_candidate();
}

void SettingsGate::cover_scales_with(std::weak_ptr<WindowZoomChange> change) {
  applied_->cover_with(std::move(change));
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
  const Route route = gate->route_of(*event);
  if (route == Route::kNone) return GDK_FILTER_CONTINUE;
  if (!gate->listeners_source_) gate->listeners_source_ = g_idle_add(tell_listeners, gate);
  if (route == Route::kManagerProperty && gate->later_change_queued(*event)) {
    // Never read, it may have been anything: a GTK client that started
    // meanwhile (the page's web process) read it all the same.
    gate->refuse(Refusal::kUnread, "written over before it could be read");
    return GDK_FILTER_REMOVE;
  }
  switch (route) {
    case Route::kManagerProperty: return gate->on_manager_property();
    case Route::kNewManager: return gate->on_new_manager(event);
    case Route::kCandidate: return gate->on_candidate(event);
    case Route::kNone: break;
  }
  return GDK_FILTER_CONTINUE;
}

// Counts the queued events (and those come in) that `matches` takes,
// taking none from the queue.
int SettingsGate::queued_matching(const std::function<bool(const XEvent&)>& matches) const {
  struct Look {
    const std::function<bool(const XEvent&)>& matches;
    int count;
  } look{matches, 0};
  XEvent unused;
  XCheckIfEvent(
      GDK_DISPLAY_XDISPLAY(display_), &unused,
      [](Display*, XEvent* queued, XPointer data) -> Bool {
        auto* look = reinterpret_cast<Look*>(data);
        if (look->matches(*queued)) ++look->count;
        return False;
      },
      reinterpret_cast<XPointer>(&look));
  return look.count;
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
  const int changes = queued_matching(
      [window](const XEvent& queued) { return queued.type == PropertyNotify && queued.xproperty.window == window; });
  if (changes == 0) return false;
  queued_changes_window_ = window;
  queued_changes_ = changes - 1;
  return true;
}

bool SettingsGate::announcements_queued() const {
  // All the server has sent by now comes into the queue first: the page's
  // web process reads the settings on a connection of its own, and may
  // have met a write whose change has yet to reach this one.
  XSync(GDK_DISPLAY_XDISPLAY(display_), False);
  return queued_matching([this](const XEvent& queued) { return route_of(queued) != Route::kNone; }) > 0;
}

GdkFilterReturn SettingsGate::on_manager_property() {
  const Reading reading = read(gdk_manager_);
  if (!reading.verdict.ok()) {
    refuse(Refusal::kChecked, reading.verdict.error());
    return GDK_FILTER_REMOVE;
  }
  take(reading);
  return GDK_FILTER_CONTINUE;
}

GdkFilterReturn SettingsGate::on_new_manager(XEvent* event) {
  // What GDK takes up now: the owner as it finds it.
  const unsigned long owner = XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display_), selection_);
  const Reading reading = read(owner);
  if (!reading.verdict.ok()) {
    // A new owner is heard of twice, by its MANAGER message and by the end
    // of the one before, in either order; once refused it is watched, and
    // what it writes next comes as its own announcement.
    if (owner != candidate_) refuse(Refusal::kChecked, reading.verdict.error());
    // GDK stays with the manager it has, a newer one watched here until its
    // settings are taken. The end of its old one is given to GDK once it
    // took up another, to let go of that window then.
    if (event->type == DestroyNotify) gdk_manager_gone_ = std::make_unique<XEvent>(*event);
    // An owner of the id of GDK's manager, that one gone, is a new window,
    // whose events no one has asked for yet.
    if (owner != gdk_manager_ || gdk_manager_gone_) watch_candidate(owner);
    return GDK_FILTER_REMOVE;
  }
  take(reading);
  if (candidate_ == owner) {
    candidate_ = 0;  // GDK selects the same events on it
  } else {
    forget_candidate();
  }
  gdk_manager_ = owner;
  queued_changes_ = 0;
  const std::unique_ptr<XEvent> gone = std::move(gdk_manager_gone_);
  // GDK lets go of its window for an id as that id's window ends. Where the
  // new owner has the old one's id, that end would take the new manager's
  // window from GDK as it took it up: the end is kept from GDK, which takes
  // the owner up on a MANAGER message instead.
  if (event->type == DestroyNotify && event->xany.window == owner) {
    put_back_manager_message(owner);
    return GDK_FILTER_REMOVE;
  }
  if (gone && gone->xany.window != owner) XPutBackEvent(GDK_DISPLAY_XDISPLAY(display_), gone.get());
  return GDK_FILTER_CONTINUE;
}

GdkFilterReturn SettingsGate::on_candidate(XEvent* event) {
  if (event->type == DestroyNotify) {
    // Gone before its settings were taken: GDK never saw it. A newer owner
    // announces itself with a MANAGER message of its own.
    candidate_ = 0;
  } else {
    const Reading reading = read(candidate_);
    if (reading.verdict.ok()) {
      put_back_manager_message(candidate_);
    } else {
      refuse(Refusal::kChecked, reading.verdict.error());
    }
  }
  // No window of GDK's: nothing there for it.
  return GDK_FILTER_REMOVE;
}

// Out of the filter: a listener may start a web process.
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
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  return SettingsBounds{largest_window_scale(page_, monitor_sizes(x, DefaultScreen(x))), scale_fixed_};
}

SettingsGate::Reading SettingsGate::read(unsigned long manager) const {
  gdk_x11_display_error_trap_push(display_);
  const SettingsProperty property = read_xsettings_property(GDK_DISPLAY_XDISPLAY(display_), manager);
  gdk_x11_display_error_trap_pop_ignored(display_);
  Reading reading{settings_gdk_may_read(property, bounds()), std::nullopt};
  if (reading.verdict.ok() && property.value()) reading.font_dpi = announced_font_dpi(*property.value());
  return reading;
}

void SettingsGate::take(const Reading& reading) { applied_->apply(reading.verdict.value(), reading.font_dpi); }

Result<std::optional<int>> SettingsGate::verdict_now() const {
  return read(XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display_), selection_)).verdict;
}

void SettingsGate::refuse(Refusal kind, const std::string& why) {
  const Clock::TimePoint now = std::chrono::steady_clock::now();
  settling_.refused(now);
  RefusalBursts& bursts = kind == Refusal::kUnread ? unread_ : bursts_;
  if (std::optional<RefusalReport> report = bursts.refused(now, why)) refused_(kind, *report);
  arm_refusal_timer();
}

void SettingsGate::arm_refusal_timer() {
  std::optional<Clock::TimePoint> end = bursts_.window_end();
  if (const std::optional<Clock::TimePoint> unread_end = unread_.window_end()) {
    end = end ? std::min(*end, *unread_end) : unread_end;
  }
  if (refusal_timer_ || !end) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now());
  refusal_timer_ = g_timeout_add(guint(std::max<int64_t>(wait.count(), 0)), end_refusal_window, this);
}

gboolean SettingsGate::end_refusal_window(gpointer data) {
  auto* gate = static_cast<SettingsGate*>(data);
  gate->refusal_timer_ = 0;
  const Clock::TimePoint now = std::chrono::steady_clock::now();
  for (Refusal kind : {Refusal::kChecked, Refusal::kUnread}) {
    RefusalBursts& bursts = kind == Refusal::kUnread ? gate->unread_ : gate->bursts_;
    if (std::optional<RefusalReport> summary = bursts.window_ended(now)) gate->refused_(kind, *summary);
  }
  gate->arm_refusal_timer();
  return G_SOURCE_REMOVE;
}

// Its property changes and its end come to GDK's connection from now on,
// and through this filter. A change written between the check and the
// selection comes unheard: the next one is read whole.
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
void SettingsGate::put_back_manager_message(unsigned long owner) {
  Display* display = GDK_DISPLAY_XDISPLAY(display_);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.display = display;
  message.xclient.window = root_;
  message.xclient.message_type = manager_message_;
  message.xclient.format = 32;
  message.xclient.data.l[0] = CurrentTime;
  message.xclient.data.l[1] = long(selection_);
  message.xclient.data.l[2] = long(owner);
  XPutBackEvent(display, &message);
}

}  // namespace zarvel
