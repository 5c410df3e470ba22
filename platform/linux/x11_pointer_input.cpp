// Pointer, buttons and Caps Lock from the X server, on a display connection
// of the calling thread's own. None of these requests can fail with an X
// error, so no error handler is needed.
#include "platform/linux/linux_platform.h"
#include "platform/pointer_input.h"

// After our headers: Xlib defines macros (Status, Bool) that clash with them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zarvel {
namespace {

class X11PointerInput : public PointerInput {
 public:
  explicit X11PointerInput(Display* display) : display_(display) {
    caps_atom_ = XInternAtom(display_, "Caps Lock", False);
  }
  ~X11PointerInput() override { XCloseDisplay(display_); }

  Result<PointerState> pointer_state() override {
    ::Window root_return, child;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &root_x, &root_y,
                       &win_x, &win_y, &mask)) {
      return Error{"the pointer is on another screen"};
    }
    // X reports logical buttons; the pointer mapping says which logical
    // button each physical one produces.
    unsigned char map[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    XGetPointerMapping(display_, map, 8);
    PointerState state;
    state.position = {root_x, root_y};
    state.left_down = logical_down(mask, map[0]);
    state.right_down = logical_down(mask, map[2]);
    return state;
  }

  bool buttons_swapped() override {
    unsigned char map[3] = {1, 2, 3};
    int n = XGetPointerMapping(display_, map, 3);
    return n >= 3 && map[0] == 3;
  }

  bool caps_lock_on() override {
    Bool on = False;
    if (caps_atom_ != None &&
        XkbGetNamedIndicator(display_, caps_atom_, nullptr, &on, nullptr, nullptr)) {
      return on;
    }
    // No named indicator: the locked Lock modifier drives the same light.
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & LockMask) != 0;
  }

 private:
  static bool logical_down(unsigned int mask, unsigned char button) {
    switch (button) {
      case 1: return mask & Button1Mask;
      case 2: return mask & Button2Mask;
      case 3: return mask & Button3Mask;
      case 4: return mask & Button4Mask;
      case 5: return mask & Button5Mask;
      default: return false;
    }
  }

  Display* display_;
  Atom caps_atom_ = None;
};

class X11PointerInputSource : public PointerInputSource {
 public:
  Result<std::unique_ptr<PointerInput>> open() override {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Error{"cannot open the display"};
    return std::unique_ptr<PointerInput>(std::make_unique<X11PointerInput>(display));
  }
};

}  // namespace

std::unique_ptr<PointerInputSource> make_x11_pointer_input_source() {
  return std::make_unique<X11PointerInputSource>();
}

}  // namespace zarvel
