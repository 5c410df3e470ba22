// The island's window taking the size of a new zoom without being seen to.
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
// after five seconds.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gtk/stand_in.h"

namespace zarvel {

class WindowZoomChange : public std::enable_shared_from_this<WindowZoomChange> {
 public:
  // `frame` holds `view` (page_frame.h) in `toplevel`; all outlive this.
  WindowZoomChange(GtkWidget* toplevel, GtkWidget* frame, WebKitWebView* view);
  ~WindowZoomChange();

  // The window is to become `width` x `height` (GTK's logical px) around
  // the same centre, with the page at a new zoom: called before WebKit
  // gives the page that zoom. A window not shown only takes the size. A
  // change during a change keeps the picture of what was shown before both.
  void begin(int width, int height);

  // The window was hidden: no picture is left up.
  void cancel();

  WindowZoomChange(const WindowZoomChange&) = delete;
  WindowZoomChange& operator=(const WindowZoomChange&) = delete;

 private:
  struct Place {
    int x, y, width, height;
  };

  static void on_allocated(GtkWidget* frame, GdkRectangle* allocation, gpointer data);
  static void on_realized(GtkWidget* toplevel, gpointer data);
  void await_cover(unsigned change);
  bool shows_frame(unsigned change, uint32_t corner);
  void move(unsigned change);
  void end(unsigned change);
  void keep_place();
  void finish();
  template <class Step>
  void later(unsigned delay_ms, unsigned change, Step step);

  GtkWidget* toplevel_;
  GtkWidget* frame_;
  WebKitWebView* view_;
  gulong allocation_handler_ = 0;
  gulong realize_handler_ = 0;
  std::shared_ptr<StandIn> stand_in_;  // made once the window is realized
  unsigned change_ = 0;  // counts the changes: only the last one's steps count
  bool changing_ = false;
  bool covered_ = true;            // the window is invisible behind its picture
  gint64 cover_deadline_ = 0;      // or is made so then, shown or not
  std::optional<Place> target_;    // the new size and place
  bool moved_ = false;             // the request for them has gone out
  bool allocated_ = false;         // and the view has the new size
};

}  // namespace zarvel
