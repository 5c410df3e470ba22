// A still picture of the island's window, shown in its place while the
// window changes size and place, with the window itself made invisible
// meanwhile (the compositor's opacity): no step of the change is seen, in
// whatever order the window manager carries the steps out (a frame moved
// before the window in it is resized, say) and whatever the compositor
// shows of a window just grown. The picture is a window of its own, above
// every other, through which input passes.
//
// The compositor never draws the picture over the window it changed:
// where either is translucent (the open panel's shadow) both would be
// drawn, and a larger window shown again under the picture would show the
// old pill over the new. The picture goes up with its opaque pixels only,
// which the window shows alike, and swaps with the window in one batch of
// requests: the window's opacity, on the window and on the frame where the
// compositor reads it (a window manager passes it on only some time
// later), and the picture's whole or its going. A busy X server hands a
// batch on in parts, so the picture goes under the window before the
// window shows again: a frame drawn in between shows the picture, or the
// window over it.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace zarvel {

class StandIn : public std::enable_shared_from_this<StandIn> {
 public:
  // The picture's window for `toplevel`, made now and mapped only when
  // shown: a compositor takes up a new window only some time after it is
  // made, and one made and mapped at once could go undrawn at first, while
  // the island's window is already invisible. Null where `toplevel` is not
  // on an X11 screen with an alpha visual.
  static std::shared_ptr<StandIn> make(GtkWidget* toplevel);
  ~StandIn();

  // Shows the opaque pixels of `picture` (what the window shows now, drawn
  // by the caller) where the window lies on the screen, above it; a picture
  // shown already in its place stays. Nothing is shown while the window is not shown, nor while
  // the X server has it off the screen: a window manager may have unmapped
  // it (showing the desktop) before the program has heard.
  void show(cairo_surface_t* picture);

  // Whether the screen shows the picture yet: a compositor draws a window
  // just mapped some time after, and one made invisible before that leaves
  // a frame with neither. One pixel of the picture's body differs from the
  // window's by a step of blue that nobody sees (screen_mark.h), and is
  // read back from the screen. True where there is nothing to wait for.
  bool on_screen();

  // Makes the window invisible behind its whole picture.
  void cover();

  // Makes the window visible and takes the picture down, by way of the
  // picture just under the window.
  void take_down();

  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  StandIn(GtkWidget* toplevel, unsigned long window, unsigned long colormap, unsigned long opacity_atom);
  unsigned long frame_of_window();
  void set_opacity(bool shown, unsigned long frame);

  // The pixel that tells the picture from the window on the screen.
  struct Mark {
    int x, y;                // on the screen, in physical px
    unsigned char r, g, b;  // as the picture has it
  };

  GtkWidget* toplevel_;     // the island's window
  unsigned long window_;    // the picture's X window
  unsigned long colormap_;  // and its colormap
  unsigned long opacity_atom_;  // _NET_WM_WINDOW_OPACITY
  unsigned long whole_ = 0;  // the picture's pixmap, translucent pixels and all, until it covers
  bool shown_ = false;      // mapped
  std::optional<Mark> mark_;  // none where the picture has no opaque pixel, or the screen no room for it
  bool covering_ = false;   // and the window invisible
};

}  // namespace zarvel
