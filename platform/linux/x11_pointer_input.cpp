// Pointer, buttons and Caps Lock from the X server, on a display connection
// of the calling thread's own. None of these requests can fail with an X
// error, so no error handler is needed.
//
// The poller reads all three twenty times a second, nearly always to find
// nothing changed. So the server is asked for the pointer only after it told
// this connection that a pointing device moved or a button went down or up
// (XInput 2 raw events on the root window: they come whatever window the
// pointer is over, and during another client's grab, as in a drag from
// another program). A warp by another client sends no raw event, so the
// pointer is also read every `kReadsPerSafetyQuery` reads. The button mapping
// and the Caps Lock light are kept from the server's notifications too. The
// notifications are picked up without a round trip: the server sends them
// before it answers the client that caused the change.
#include "platform/linux/linux_platform.h"
#include "platform/pointer_input.h"

// After our headers: Xlib defines macros (Status, Bool) that clash with them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace zarvel {
namespace {

// About a second at the resting poll; 0.3 s at the fast one, where the
// pointer is near the island and moving anyway.
constexpr int kReadsPerSafetyQuery = 20;

class X11PointerInput : public PointerInput {
 public:
  explicit X11PointerInput(Display* display) : display_(display) {
    read_button_map();
    int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    xkb_ = XkbQueryExtension(display_, &opcode, &xkb_event_, &error_base, &major, &minor);
    if (xkb_) read_caps_lock();
    raw_events_ = select_raw_pointer_events();
  }
  ~X11PointerInput() override { XCloseDisplay(display_); }

  Result<PointerState> pointer_state() override {
    take_notifications();
    if (!raw_events_ || pointer_changed_ || ++reads_since_query_ >= kReadsPerSafetyQuery) query_pointer();
    if (!on_screen_) return Error{"the pointer is on another screen"};
    // X reports logical buttons; the pointer mapping says which logical
    // button each physical one produces.
    PointerState state;
    state.position = {root_x_, root_y_};
    state.left_down = logical_down(mask_, button_map_[0]);
    state.right_down = logical_down(mask_, button_map_[2]);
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
  void query_pointer() {
    // Cleared first: a device event that comes in with the reply is read as
    // a change after it, which costs one more query and never loses one.
    pointer_changed_ = false;
    reads_since_query_ = 0;
    ::Window root_return, child;
    int win_x = 0, win_y = 0;
    on_screen_ = XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &root_x_, &root_y_,
                               &win_x, &win_y, &mask_);
  }

  // Version 2.1 at least: before it, raw events stopped while another
  // client grabbed the pointer. Without them every read asks the server.
  bool select_raw_pointer_events() {
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xi_opcode_, &event_base, &error_base)) return false;
    int major = 2, minor = 1;
    if (XIQueryVersion(display_, &major, &minor) != Success) return false;
    if (major < 2 || (major == 2 && minor < 1)) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    return XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1) == Success;
  }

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
      if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_) {
        pointer_changed_ = true;
      } else if (event.type == MappingNotify) {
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
  bool raw_events_ = false;
  int xi_opcode_ = -1;
  bool pointer_changed_ = true;
  int reads_since_query_ = 0;
  bool on_screen_ = false;
  int root_x_ = 0, root_y_ = 0;
  unsigned int mask_ = 0;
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
