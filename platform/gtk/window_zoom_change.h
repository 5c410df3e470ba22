// The island's window taking the size of a new zoom or a new scale without
// being seen to.
//
// The window's new size and place go out in one request (GTK would send
// the place at once and the size later). From the moment the change begins
// until the page has drawn itself at the new zoom and size, a still picture
// of what the window showed stands where it showed it (stand_in.h). The
// window shows that picture too until the screen shows the one above it,
// then nothing, and only then moves: the web view goes on drawing its
// last frame, at its top left, for some time after it is resized, and a
// window manager moves its frame and resizes the window in it in steps of
// their own. The window is shown again once the view has drawn a frame of
// the page laid out at the new size (page_zoom_change.h), at the latest
// after five seconds on the screen, or from the start of a load of the
// page during the change (its web process ended, say).
//
// A new window scale is one that GDK carries out itself, resizing the
// window at once: it is applied only once the window is covered
// (cover_then), and the change goes on from there.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/change_limit.h"
#include "platform/clock.h"
#include "platform/gtk/stand_in.h"
#include "platform/window_centre.h"

namespace zarvel {

class WindowZoomChange : public std::enable_shared_from_this<WindowZoomChange> {
 public:
  // `frame` holds `view` (page_frame.h) in `toplevel`; all outlive this.
  // `cut_short` is called when a change ends at its time limit, the page
  // not having drawn at the new size.
  WindowZoomChange(GtkWidget* toplevel, GtkWidget* frame, WebKitWebView* view, std::function<void()> cut_short);
  ~WindowZoomChange();

  // The window is to become `width` x `height` (GTK's logical px at the
  // window's scale now) around the same centre on the screen as before the
  // change, with the page at a new zoom: called before WebKit gives the
  // page that zoom. A window not on the screen (hidden, or unmapped by the
  // window manager) takes its size and place at once, and shows nothing
  // once shown again until the page has drawn at them; so does one that
  // the window manager unmaps while the change lasts, its picture taken
  // down. A change during a change keeps the picture of what was shown
  // before both.
  void begin(int width, int height);

  // Covers the window with its picture, as a change does, and calls `next`
  // once the window is invisible behind it (at once where there is nothing
  // to cover): for a new window scale, which GDK applies to the window
  // itself. A begin() that follows goes on from there, around the centre
  // the window had before GDK changed it; without one the window shows
  // again.
  void cover_then(std::function<void()> next);

  // The window was hidden: no picture is left up.
  void cancel();

  WindowZoomChange(const WindowZoomChange&) = delete;
  WindowZoomChange& operator=(const WindowZoomChange&) = delete;

 private:
  // Where a change stands; each step waits for what moves it on.
  enum class Step {
    kIdle,
    kPicture,    // the picture is up; the window shows it too until the screen shows it
    kCovered,    // the window is invisible, still at its old place and size
    kMoved,      // the request for the new place and size has gone out
    kAllocated,  // and the view has the new size: its next marked frame ends the change
  };
  bool on_screen() const;
  void note_centre();
  void apply_covered_next();
  void mark_frames(unsigned change);
  void start();
  void watch_frames(unsigned change);
  void take_tooltip_down();
  void cover(unsigned change);
  bool shows_frame(unsigned change, uint32_t corner);
  void move(unsigned change);
  void end(unsigned change);
  void arm_limit(unsigned change);
  void end_at_limit(unsigned change);
  void go_on_unseen();
  void keep_place();
  bool in_place() const;
  void put_back(unsigned change);
  void finish();
  void request(const WindowPlace& place);
  WindowPlace centred(int width, int height);
  template <class StepFn>
  void later(unsigned delay_ms, unsigned change, StepFn step);
  static void on_allocated(GtkWidget* frame, GdkRectangle* allocation, gpointer data);
  static void on_realized(GtkWidget* toplevel, gpointer data);
  static gboolean on_map_event(GtkWidget* toplevel, GdkEvent* event, gpointer data);
  static gboolean on_configure(GtkWidget* toplevel, GdkEvent* event, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);

  GtkWidget* toplevel_;
  GtkWidget* frame_;
  WebKitWebView* view_;
  std::function<void()> cut_short_;
  gulong allocation_handler_ = 0;
  gulong realize_handler_ = 0;
  gulong map_handler_ = 0;
  gulong unmap_handler_ = 0;
  gulong configure_handler_ = 0;
  gulong load_handler_ = 0;
  bool mapped_ = false;  // as the X server last said
  std::shared_ptr<StandIn> stand_in_;  // made once the window is realized
  unsigned change_ = 0;  // counts the changes: only the last one's steps count
  Step step_ = Step::kIdle;
  std::optional<WindowPlace> target_;  // the new size and place, once begun
  unsigned putting_back_ = 0;          // the change whose window was found elsewhere and put back
  gint64 cover_deadline_ = 0;    // the window is made invisible then, the picture shown or not
  ChangeLimit limit_;
  // The window's centre on the screen when the change began, kept across a
  // new scale.
  WindowCentre centre_;
  std::function<void()> covered_next_;  // what cover_then() waits to call
  bool applying_scale_ = false;         // while it runs: the centre is noted
  bool tooltip_taken_down_ = false;     // the view's, given back as the change ends
};

}  // namespace zarvel
