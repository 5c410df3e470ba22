// A still picture of the island's window, shown in its place while the
// window changes size and place, with the window itself made invisible
// meanwhile (the compositor's opacity): no step of the change is seen, in
// whatever order the window manager carries the steps out (a frame moved
// before the window in it is resized, say) and whatever the compositor
// shows of a window just grown. The picture is a window of its own, above
// every other, through which input passes.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace zarvel {

class StandIn {
 public:
  // Shows what `content` draws now where `toplevel`, its window, lies on
  // the screen, and makes that window invisible. Null, and the window left
  // as it is, when the window is not shown on an X11 screen.
  static std::unique_ptr<StandIn> show(GtkWidget* toplevel, GtkWidget* content);

  // Makes the window visible again and takes the picture down once the
  // window's frame, where the compositor reads it, says so too: a window
  // manager passes the window's opacity on to its frame a moment later,
  // and a picture gone before that leaves a frame with neither.
  static void hand_back(std::unique_ptr<StandIn> stand_in);

  ~StandIn();  // takes the picture down and makes the window visible
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  StandIn(GdkWindow* covered, unsigned long window, unsigned long colormap);
  bool covered_shown_on_screen();

  GdkWindow* covered_;      // the island's window, held
  unsigned long window_;    // the picture's X window
  unsigned long colormap_;  // and its colormap
  int checks_ = 0;
};

}  // namespace zarvel
