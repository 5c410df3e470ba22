// Pointer, buttons and Caps Lock from the X server, on a display connection
// of the calling thread's own. None of these requests can fail with an X
// error, so no error handler is needed.
//
// The poller reads all three twenty times a second. Only the pointer is
// asked for each time (one round trip); the button mapping and the Caps Lock
// light are kept from the server's notifications, which that round trip
// brings in with it, so a change shows at the next read as before.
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
    read_button_map();
    int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    xkb_ = XkbQueryExtension(display_, &opcode, &xkb_event_, &error_base, &major, &minor);
    if (xkb_) read_caps_lock();
  }
  ~X11PointerInput() override { XCloseDisplay(display_); }

  Result<PointerState> pointer_state() override {
    ::Window root_return, child;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    bool on_screen = XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &root_x, &root_y,
                                   &win_x, &win_y, &mask);
    take_notifications();
    if (!on_screen) return Error{"the pointer is on another screen"};
    // X reports logical buttons; the pointer mapping says which logical
    // button each physical one produces.
    PointerState state;
    state.position = {root_x, root_y};
    state.left_down = logical_down(mask, button_map_[0]);
    state.right_down = logical_down(mask, button_map_[2]);
    return state;
  }

  bool buttons_swapped() override {
    take_notifications();
    return button_count_ >= 3 && button_map_[0] == 3;
  }

  bool caps_lock_on() override {
    take_notifications();
    return caps_on_;
  }

 private:
  void read_button_map() {
    unsigned char map[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    button_count_ = XGetPointerMapping(display_, map, 8);
    for (int i = 0; i < 8; ++i) button_map_[i] = map[i];
  }

  // The light named "Caps Lock" when the keyboard has one; otherwise the
  // locked Lock modifier, which drives the same light. Either way the server
  // is asked to tell this connection when it changes.
  void read_caps_lock() {
    Atom caps = XInternAtom(display_, "Caps Lock", False);
    Bool on = False;
    int index = -1;
    if (caps != None && XkbGetNamedIndicator(display_, caps, &index, &on, nullptr, nullptr) && index >= 0) {
      caps_index_ = index;
      caps_on_ = on;
      XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbIndicatorStateNotify, 1u << index, 1u << index);
      return;
    }
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) caps_on_ = (state.locked_mods & LockMask) != 0;
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
  }

  // Reads what the server has already sent; never waits for it.
  void take_notifications() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify) {
        if (event.xmapping.request == MappingPointer) read_button_map();
      } else if (xkb_ && event.type == xkb_event_) {
        const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
        if (xkb->any.xkb_type == XkbIndicatorStateNotify && caps_index_ >= 0) {
          caps_on_ = (xkb->indicators.state >> caps_index_) & 1u;
        } else if (xkb->any.xkb_type == XkbStateNotify && caps_index_ < 0) {
          caps_on_ = (xkb->state.locked_mods & LockMask) != 0;
        }
      }
    }
  }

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
  unsigned char button_map_[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int button_count_ = 0;
  bool xkb_ = false;
  int xkb_event_ = 0;
  int caps_index_ = -1;
  bool caps_on_ = false;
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
