#include "platform/gtk/window_zoom_change.h"

#include <chrono>
#include <utility>

#include "platform/gtk/exact_place.h"
#include "platform/gtk/loop_later.h"
#include "platform/gtk/page_frame.h"
#include "platform/gtk/page_zoom_change.h"
#include "platform/gtk/widget_picture.h"

namespace zarvel {
namespace {

constexpr unsigned kChangeLimitMs = unsigned(kChangeLimit.count());

Clock::TimePoint now() { return std::chrono::steady_clock::now(); }

// Whole milliseconds, rounded up: a wait that ends before its time comes
// again for the rest.
unsigned ms_rounded_up(Clock::Duration d) {
  return unsigned(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

// How often the screen is read for the picture, and how long the window
// goes on showing what it showed before it is made invisible all the same:
// a compositor that fades windows in never shows the picture exactly.
constexpr unsigned kCoverCheckMs = 4;
constexpr unsigned kCoverLimitMs = 400;

// How long a window put back in its place waits to get there before it is
// shown where it is: a window manager may keep it elsewhere.
constexpr unsigned kPutBackLimitMs = 250;

}  // namespace

WindowZoomChange::WindowZoomChange(GtkWidget* toplevel, GtkWidget* frame, WebKitWebView* view,
                                   std::function<void()> cut_short)
    : toplevel_(toplevel), frame_(frame), view_(view), cut_short_(std::move(cut_short)) {
  allocation_handler_ = g_signal_connect(frame_, "size-allocate", G_CALLBACK(on_allocated), this);
  realize_handler_ = g_signal_connect(toplevel_, "realize", G_CALLBACK(on_realized), this);
  map_handler_ = g_signal_connect(toplevel_, "map-event", G_CALLBACK(on_map_event), this);
  unmap_handler_ = g_signal_connect(toplevel_, "unmap-event", G_CALLBACK(on_map_event), this);
  configure_handler_ = g_signal_connect(toplevel_, "configure-event", G_CALLBACK(on_configure), this);
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  mapped_ = gtk_widget_get_mapped(toplevel_);
  if (gtk_widget_get_realized(toplevel_)) on_realized(toplevel_, this);
}

WindowZoomChange::~WindowZoomChange() {
  g_signal_handler_disconnect(frame_, allocation_handler_);
  g_signal_handler_disconnect(view_, load_handler_);
  for (gulong handler : {realize_handler_, map_handler_, unmap_handler_, configure_handler_}) {
    g_signal_handler_disconnect(toplevel_, handler);
  }
  page_frame_filter(frame_, nullptr);
}

template <class StepFn>
void WindowZoomChange::later(unsigned delay_ms, unsigned change, StepFn step) {
  run_on_loop_later(delay_ms, [self = weak_from_this(), change, step] {
    if (auto change_now = self.lock()) (change_now.get()->*step)(change);
  });
}

// Shown, and mapped on the screen: a window manager can unmap the window
// (showing the desktop, say) while GTK still calls it visible.
bool WindowZoomChange::on_screen() const {
  return gtk_widget_get_window(toplevel_) && gtk_widget_get_visible(toplevel_) && mapped_;
}

void WindowZoomChange::begin(int width, int height) {
  if (!gtk_widget_get_window(toplevel_)) {
    page_frame_set_size(frame_, width, height);
    return;
  }
  begin_page_zoom_change(view_);
  if (step_ == Step::kIdle) start();
  target_ = centred(width, height);
  // A change during a change takes its own place and size from where the
  // window stands behind the picture.
  if (step_ == Step::kMoved || step_ == Step::kAllocated) step_ = Step::kCovered;
  const unsigned change = ++change_;
  watch_frames(change);
  // WebKit has the new zoom, and the view the new window scale, once the
  // handlers of the signal that began the change have run.
  later(0, change, &WindowZoomChange::mark_frames);
  arm_limit(change);
  if (step_ == Step::kPicture) later(0, change, &WindowZoomChange::cover);
  // Nobody sees the window: it takes its new size and place at once, and
  // shows nothing until the page has drawn at them.
  if (!on_screen()) move(change);
}

void WindowZoomChange::cover_then(std::function<void()> next) {
  if (covered_next_) {
    covered_next_ = [first = std::move(covered_next_), then = std::move(next)] {
      first();
      then();
    };
  } else {
    covered_next_ = std::move(next);
  }
  // The picture is on its way: cover() calls it. A change under way covers
  // the window with steps of its own, which a new number would cancel, its
  // marks with them.
  if (step_ == Step::kPicture) return;
  if (step_ == Step::kIdle && on_screen() && stand_in_) {
    start();
    const unsigned change = ++change_;
    watch_frames(change);
    arm_limit(change);
    later(0, change, &WindowZoomChange::cover);
    return;
  }
  // Covered already, or nobody sees the window.
  apply_covered_next();
}

void WindowZoomChange::note_centre() {
  WindowPlace place;
  gtk_window_get_position(GTK_WINDOW(toplevel_), &place.x, &place.y);
  gtk_window_get_size(GTK_WINDOW(toplevel_), &place.width, &place.height);
  centre_.note(place, gtk_widget_get_scale_factor(toplevel_));
}

WindowPlace WindowZoomChange::centred(int width, int height) {
  return centre_.place_around(width, height, gtk_widget_get_scale_factor(toplevel_));
}

// Runs what cover_then() waited for, which applies a new window scale.
// GDK rescales the window around its old corner and, before it returns,
// tells the screen's monitors changed: the change to the window's new size
// begins then (begin()), around the centre noted before. A scale that
// changed nothing begins none, and the window shows again.
void WindowZoomChange::apply_covered_next() {
  if (!covered_next_) return;
  std::function<void()> next = std::exchange(covered_next_, nullptr);
  if (step_ == Step::kIdle) note_centre();
  applying_scale_ = true;
  next();
  applying_scale_ = false;
  if (step_ != Step::kIdle && !target_) end(change_);
}

// The picture goes up over the window, which shows it too (the web view
// may draw the page at its new zoom any time now) until the screen shows
// the picture; only then is the window made invisible and moved. A window
// nobody sees, or one without a picture to show, counts as covered at once.
void WindowZoomChange::start() {
  if (!applying_scale_) note_centre();
  if (!on_screen() || !stand_in_) {
    step_ = Step::kCovered;
    return;
  }
  take_tooltip_down();
  cairo_surface_t* picture = widget_picture(GTK_WIDGET(view_));
  stand_in_->show(picture);
  page_frame_hold(frame_, picture);
  cairo_surface_destroy(picture);
  cover_deadline_ = g_get_monotonic_time() + gint64(kCoverLimitMs) * 1000;
  step_ = Step::kPicture;
}

// A tooltip showing now would stay where it is, with the text of what lay
// under the pointer before, drawn at the new scale, until the pointer moved:
// it goes, and the next motion over the page brings the one for what lies
// there then. GTK hides a tooltip whose widget no longer has one at the
// pointer.
void WindowZoomChange::take_tooltip_down() {
  GtkWidget* view = GTK_WIDGET(view_);
  if (!gtk_widget_get_has_tooltip(view)) return;
  gtk_widget_set_has_tooltip(view, FALSE);
  gtk_widget_trigger_tooltip_query(view);
  tooltip_taken_down_ = true;
}

void WindowZoomChange::mark_frames(unsigned change) {
  if (change == change_ && step_ != Step::kIdle) mark_page_zoom_change_frames(view_);
}

void WindowZoomChange::watch_frames(unsigned change) {
  page_frame_filter(frame_, [self = weak_from_this(), change](uint32_t corner) {
    auto change_now = self.lock();
    return change_now && change_now->shows_frame(change, corner);
  });
}

void WindowZoomChange::cover(unsigned change) {
  if (change != change_ || step_ != Step::kPicture) return;
  if (!stand_in_->on_screen() && g_get_monotonic_time() < cover_deadline_) {
    later(kCoverCheckMs, change, &WindowZoomChange::cover);
    return;
  }
  step_ = Step::kCovered;
  stand_in_->cover();
  page_frame_hold(frame_, nullptr);
  apply_covered_next();
}

// As the frame draws the view during a change. The first frame drawn empty
// lets the window take its new size and place: until then the window held
// what it showed, which the X server and a window manager move along with
// it. Then, once the view draws a frame of the page laid out at its new
// size, it is shown, and the window with it as soon as GTK has finished
// drawing; but only where the change put the window: GTK now and then
// sends a place it asked for before after the change's request, and a
// window shown again or made visible there showed the new page beside the
// screen's centre until the change ended.
bool WindowZoomChange::shows_frame(unsigned change, uint32_t corner) {
  if (change != change_) return false;
  if (step_ == Step::kCovered && target_) later(0, change, &WindowZoomChange::move);
  if (step_ != Step::kAllocated || !is_page_zoom_change_mark(corner)) return false;
  if (!in_place()) {
    if (putting_back_ != change) {
      putting_back_ = change;
      later(0, change, &WindowZoomChange::put_back);
    }
    return false;
  }
  later(0, change, &WindowZoomChange::end);
  return true;
}

// The view's last frame is looked at again once the window has moved.
void WindowZoomChange::put_back(unsigned change) {
  if (change != change_ || step_ != Step::kAllocated) return;
  keep_place();
  later(kPutBackLimitMs, change, &WindowZoomChange::end);
}

gboolean WindowZoomChange::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (self->step_ == Step::kAllocated && self->putting_back_ == self->change_) gtk_widget_queue_draw(self->frame_);
  return FALSE;
}

void WindowZoomChange::move(unsigned change) {
  if (change != change_ || step_ != Step::kCovered || !target_) return;
  request(*target_);
  // A zoom so close to the last that the window keeps its size in px (or
  // a new window scale) brings no new allocation to wait for, and the
  // view's last frame may be the page drawn at it already, one that only
  // let the window move: a page at rest draws no other. It is looked at
  // again.
  const bool allocated = gtk_widget_get_allocated_width(frame_) == target_->width &&
                         gtk_widget_get_allocated_height(frame_) == target_->height;
  step_ = allocated ? Step::kAllocated : Step::kMoved;
  if (allocated) gtk_widget_queue_draw(frame_);
}

void WindowZoomChange::request(const WindowPlace& place) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw) return;
  // The frame's size only now: GTK would resize the window to it at once,
  // on its own.
  page_frame_set_size(frame_, place.width, place.height);
  GdkGeometry hints{};
  hints.min_width = hints.max_width = place.width;
  hints.min_height = hints.max_height = place.height;
  gdk_window_set_geometry_hints(gw, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gdk_window_move_resize(gw, place.x, place.y, place.width, place.height);
  move_between_logical_px(toplevel_, centre_.exact_origin());
}

void WindowZoomChange::on_realized(GtkWidget* toplevel, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (!self->stand_in_) self->stand_in_ = StandIn::make(toplevel);
}

// The window manager can unmap the window during a change (showing the
// desktop, say): the page draws no frame while it is hidden, and the
// picture, which no window manager hides, would stay on the desktop. The
// picture goes at once, and the change goes on as one that began with the
// window unmapped.
gboolean WindowZoomChange::on_map_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  self->mapped_ = event->type == GDK_MAP;
  if (self->step_ == Step::kIdle) return FALSE;
  if (self->mapped_) {
    self->limit_.count_from(now());
  } else {
    self->go_on_unseen();
  }
  return FALSE;
}

// The picture goes, and the window takes its new size and place at once.
// The change goes on unseen: a window shown again shows nothing until the
// page has drawn at the new size, not the last frame the view drew before.
void WindowZoomChange::go_on_unseen() {
  if (stand_in_) stand_in_->take_down();
  page_frame_hold(frame_, nullptr);
  if (step_ == Step::kPicture) step_ = Step::kCovered;
  move(change_);
  apply_covered_next();
}

// A page loaded anew during the change (its web process ended, say) draws
// its first frame only once the whole page has started again, which a
// busy machine draws out for seconds: the picture stays up meanwhile, for
// as long from the load's start as the change had from its own.
void WindowZoomChange::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (event == WEBKIT_LOAD_STARTED && self->step_ != Step::kIdle) self->limit_.count_from(now());
}

void WindowZoomChange::on_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (self->step_ == Step::kMoved && self->target_ && allocation->width == self->target_->width &&
      allocation->height == self->target_->height) {
    self->step_ = Step::kAllocated;
  }
}

void WindowZoomChange::end(unsigned change) {
  if (change != change_ || step_ == Step::kIdle) return;
  keep_place();
  finish();
  if (stand_in_) stand_in_->take_down();
}

void WindowZoomChange::arm_limit(unsigned change) {
  limit_.count_from(now());
  later(kChangeLimitMs, change, &WindowZoomChange::end_at_limit);
}

void WindowZoomChange::end_at_limit(unsigned change) {
  if (change != change_ || step_ == Step::kIdle) return;
  if (const std::optional<Clock::Duration> left = limit_.left(now(), on_screen())) {
    later(ms_rounded_up(*left), change, &WindowZoomChange::end_at_limit);
    return;
  }
  end(change);
  if (cut_short_) cut_short_();
}

// The window shows again where the change put it: the one request for
// its place and size is the only one the change makes, and a request for
// another place that came after (GTK's own, say) must not leave the new
// page beside the screen's centre.
void WindowZoomChange::keep_place() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if ((step_ != Step::kMoved && step_ != Step::kAllocated) || !gw) return;
  if (!in_place()) gdk_window_move(gw, target_->x, target_->y);
}

bool WindowZoomChange::in_place() const {
  if (!target_) return true;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(toplevel_), &x, &y);
  return x == target_->x && y == target_->y;
}

void WindowZoomChange::cancel() {
  if (step_ == Step::kIdle) return;
  finish();
  if (stand_in_) stand_in_->take_down();
}

void WindowZoomChange::finish() {
  // A size not yet asked for (the window was not drawn in time) is asked
  // for now.
  if (target_ && step_ != Step::kMoved && step_ != Step::kAllocated) request(*target_);
  step_ = Step::kIdle;
  target_.reset();
  page_frame_hold(frame_, nullptr);
  page_frame_filter(frame_, nullptr);
  end_page_zoom_change(view_);
  if (tooltip_taken_down_) gtk_widget_set_has_tooltip(GTK_WIDGET(view_), TRUE);
  tooltip_taken_down_ = false;
  // A scale waiting for the cover is applied whatever became of it.
  apply_covered_next();
}

}  // namespace zarvel
