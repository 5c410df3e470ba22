#include "platform/gtk/window_zoom_change.h"

#include <functional>
#include <utility>

#include "platform/gtk/page_frame.h"
#include "platform/gtk/page_zoom_change.h"
#include "platform/gtk/widget_picture.h"

namespace zarvel {
namespace {

// How long the window may stay hidden behind its picture: a page that does
// not answer (being loaded again, say) must not leave the island frozen.
constexpr unsigned kChangeLimitMs = 5000;

// How often the screen is read for the picture, and how long the window
// goes on showing what it showed before it is made invisible all the same:
// a compositor that fades windows in never shows the picture exactly.
constexpr unsigned kCoverCheckMs = 4;
constexpr gint64 kCoverLimitUs = 400'000;

// Runs `fn` once on the loop: after `ms`, or with 0 as soon as the loop is
// idle, after GTK's drawing.
void run_later(unsigned ms, std::function<void()> fn) {
  auto* job = new std::function<void()>(std::move(fn));
  auto run = [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  };
  auto drop = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
  if (ms) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run, job, drop);
  } else {
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, run, job, drop);
  }
}

}  // namespace

WindowZoomChange::WindowZoomChange(GtkWidget* toplevel, GtkWidget* frame, WebKitWebView* view)
    : toplevel_(toplevel), frame_(frame), view_(view) {
  allocation_handler_ = g_signal_connect(frame_, "size-allocate", G_CALLBACK(on_allocated), this);
  realize_handler_ = g_signal_connect(toplevel_, "realize", G_CALLBACK(on_realized), this);
  if (gtk_widget_get_realized(toplevel_)) on_realized(toplevel_, this);
}

WindowZoomChange::~WindowZoomChange() {
  g_signal_handler_disconnect(frame_, allocation_handler_);
  g_signal_handler_disconnect(toplevel_, realize_handler_);
  page_frame_filter(frame_, nullptr);
}

template <class Step>
void WindowZoomChange::later(unsigned delay_ms, unsigned change, Step step) {
  run_later(delay_ms, [self = weak_from_this(), change, step] {
    if (auto change_now = self.lock()) (change_now.get()->*step)(change);
  });
}

void WindowZoomChange::begin(int width, int height) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw || !gtk_widget_get_visible(toplevel_)) {
    page_frame_set_size(frame_, width, height);
    return;
  }
  begin_page_zoom_change(view_);
  // The picture goes up over the window, which shows it too (the web view
  // may draw the page at its new zoom any time now) until the screen
  // shows the picture; only then is the window made invisible and moved.
  // A change during a change keeps the first one's picture.
  if (!changing_) {
    covered_ = !stand_in_;
    if (stand_in_) {
      cairo_surface_t* picture = widget_picture(GTK_WIDGET(view_));
      stand_in_->show(picture);
      page_frame_hold(frame_, picture);
      cairo_surface_destroy(picture);
      cover_deadline_ = g_get_monotonic_time() + kCoverLimitUs;
    }
  }
  int x = 0, y = 0, old_width = 0, old_height = 0;
  gtk_window_get_position(GTK_WINDOW(toplevel_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(toplevel_), &old_width, &old_height);
  target_ = Place{x + (old_width - width) / 2, y, width, height};
  const unsigned change = ++change_;
  changing_ = true;
  moved_ = allocated_ = false;
  page_frame_filter(frame_, [self = weak_from_this(), change](uint32_t corner) {
    auto change_now = self.lock();
    return change_now && change_now->shows_frame(change, corner);
  });
  later(kChangeLimitMs, change, &WindowZoomChange::end);
  if (!covered_) later(0, change, &WindowZoomChange::await_cover);
}

void WindowZoomChange::await_cover(unsigned change) {
  if (change != change_ || !changing_ || covered_) return;
  if (!stand_in_->on_screen() && g_get_monotonic_time() < cover_deadline_) {
    later(kCoverCheckMs, change, &WindowZoomChange::await_cover);
    return;
  }
  covered_ = true;
  stand_in_->cover();
  page_frame_hold(frame_, nullptr);
}

// As the frame draws the view during a change. The first frame drawn empty
// lets the window take its new size and place: until then the window held
// what it showed, which the X server and a window manager move along with
// it. Then, once the view draws a frame of the page laid out at its new
// size, it is shown, and the window with it as soon as GTK has finished
// drawing.
bool WindowZoomChange::shows_frame(unsigned change, uint32_t corner) {
  if (change != change_ || !changing_ || !covered_) return false;
  if (!moved_) {
    later(0, change, &WindowZoomChange::move);
    return false;
  }
  if (!allocated_ || !is_page_zoom_change_mark(corner)) return false;
  later(0, change, &WindowZoomChange::end);
  return true;
}

void WindowZoomChange::move(unsigned change) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (change != change_ || !changing_ || moved_ || !target_ || !gw) return;
  moved_ = true;
  // The frame's size only now: GTK would resize the window to it at once,
  // on its own.
  page_frame_set_size(frame_, target_->width, target_->height);
  GdkGeometry hints{};
  hints.min_width = hints.max_width = target_->width;
  hints.min_height = hints.max_height = target_->height;
  gdk_window_set_geometry_hints(gw, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gdk_window_move_resize(gw, target_->x, target_->y, target_->width, target_->height);
  // A zoom so close to the last that the window keeps its size in px
  // brings no new allocation to wait for.
  allocated_ = gtk_widget_get_allocated_width(frame_) == target_->width &&
               gtk_widget_get_allocated_height(frame_) == target_->height;
}

void WindowZoomChange::on_realized(GtkWidget* toplevel, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (!self->stand_in_) self->stand_in_ = StandIn::make(toplevel);
}

void WindowZoomChange::on_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<WindowZoomChange*>(data);
  if (self->moved_ && self->target_ && allocation->width == self->target_->width &&
      allocation->height == self->target_->height) {
    self->allocated_ = true;
  }
}

void WindowZoomChange::end(unsigned change) {
  if (change != change_ || !changing_) return;
  keep_place();
  finish();
  if (stand_in_) stand_in_->hand_back();
}

// The window shows again where the change put it: the one request for
// its place and size is the only one the change makes, and a request for
// another place that came after (GTK's own, say) must not leave the new
// page beside the screen's centre.
void WindowZoomChange::keep_place() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!moved_ || !target_ || !gw) return;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(toplevel_), &x, &y);
  if (x != target_->x || y != target_->y) gdk_window_move(gw, target_->x, target_->y);
}

void WindowZoomChange::cancel() {
  if (!changing_) return;
  finish();
  if (stand_in_) stand_in_->take_down();
}

void WindowZoomChange::finish() {
  // A size not yet asked for (the window was not drawn in time) is asked
  // for now.
  if (!moved_) move(change_);
  changing_ = false;
  covered_ = true;
  target_.reset();
  page_frame_hold(frame_, nullptr);
  page_frame_filter(frame_, nullptr);
  end_page_zoom_change(view_);
}

}  // namespace zarvel
