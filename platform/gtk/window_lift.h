// Takes the island's toplevel out of the window manager's stacking and
// gives it back (Window::set_over_full_screen). A managed window never
// leaves its layer, and EWMH's layers put a focused full-screen window above
// every window kept above; an override-redirect window is the program's own
// to stack. Override-redirect counts only as a window is mapped, so the
// toplevel is withdrawn first and mapped again once the window manager has
// let it go: ICCCM has it reparent the window to the root and mark it
// withdrawn, and a window mapped before then is still inside the frame the
// window manager takes down. Given back, the window is unmapped, made an
// ordinary toplevel, and mapped for the window manager to manage anew; the
// states the withdrawal dropped (kept above, on every workspace, out of the
// taskbar and pager) go with the map and are asked for again once it is
// mapped: a window manager that keeps override-redirect windows too
// (metacity) clears them as it hears of the unmap, which may come after
// they were written. Nor does a lift start before the window manager has
// shown the window it was given: until then the window's marks are those of
// the last withdrawal, and a window manager that has yet to take it up
// would take up an override-redirect window.
//
// The toplevel's own GdkWindow is withdrawn and shown, not the widget: the
// web view stays mapped, its page visible, and the window shows its last
// frame as soon as it maps again. Unmapped as a widget, the page stopped
// drawing and took some 300 ms to draw again after the map (xfwm4, where
// the island shows all along).
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <gtk/gtk.h>

namespace zarvel {

class WindowLift {
 public:
  // `toplevel` must outlive this object; it is kept above and on every
  // workspace as these say.
  WindowLift(GtkWidget* toplevel, bool keep_above, bool sticky);
  ~WindowLift();
  WindowLift(const WindowLift&) = delete;
  WindowLift& operator=(const WindowLift&) = delete;

  // Starts the change, or has the one under way end there; a window not
  // shown is left alone.
  void set(bool over);
  // Out of the window manager's hands, or on the way there: no window
  // manager activates it.
  bool outside_window_manager() const { return phase_ == Phase::kLeaving || phase_ == Phase::kOver; }
  // Gives the lifted window the keys directly (nothing happens on the way).
  void focus();
  // Whether the window is to be kept above when it is managed anew.
  void keep_above(bool on) { above_ = on; }

 private:
  enum class Phase {
    kManaged,
    kEntering,  // mapped for the window manager, which has yet to show it
    kLeaving,   // withdrawn, the window manager yet to let it go
    kOver,      // mapped override-redirect
  };

  static GdkFilterReturn on_event(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_deadline(gpointer self);
  void leave();
  // The window manager has let the window go: it is the root's child, and
  // not marked as managed (WM_STATE gone, or withdrawn).
  bool released();
  // Maps the withdrawn window: override-redirect when wanted, else for the
  // window manager.
  void map_again();
  // The window manager showed the window it was given.
  void entered();
  // Asks the window manager for the states the withdrawal dropped.
  void ask_for_states();
  void wait(bool watch_events);
  void stop_waiting();

  GtkWidget* toplevel_;
  Phase phase_ = Phase::kManaged;
  bool want_over_ = false;
  bool above_;
  const bool sticky_;
  GdkWindow* watched_ = nullptr;
  guint deadline_ = 0;
};

}  // namespace zarvel
