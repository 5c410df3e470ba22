#include "platform/linux/linux_platform.h"
#include "platform/desktop_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace zarvel {
namespace {

// Reads a window-list or atom-list property; the caller frees with XFree.
unsigned long read_list(Display* d, ::Window w, Atom prop, Atom type, unsigned char** data) {
  Atom actual;
  int format;
  unsigned long count = 0, rest = 0;
  *data = nullptr;
  if (XGetWindowProperty(d, w, prop, 0, 4096, False, type, &actual, &format, &count, &rest, data) !=
          Success ||
      format != 32) {
    if (*data) XFree(*data);
    *data = nullptr;
    return 0;
  }
  return count;
}

bool has_dock_window(Display* d, ::Window root) {
  Atom client_list = XInternAtom(d, "_NET_CLIENT_LIST", True);
  Atom type_prop = XInternAtom(d, "_NET_WM_WINDOW_TYPE", True);
  Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", True);
  if (client_list == None || type_prop == None || dock == None) return false;
  unsigned char* data;
  unsigned long n = read_list(d, root, client_list, XA_WINDOW, &data);
  bool found = false;
  auto* windows = reinterpret_cast<::Window*>(data);
  for (unsigned long i = 0; i < n && !found; ++i) {
    unsigned char* types;
    unsigned long m = read_list(d, windows[i], type_prop, XA_ATOM, &types);
    auto* atoms = reinterpret_cast<Atom*>(types);
    for (unsigned long k = 0; k < m; ++k) found = found || atoms[k] == dock;
    if (types) XFree(types);
  }
  if (data) XFree(data);
  return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// A panel shows itself either by owning the system-tray selection or by
// mapping a dock window; either one is enough.
class X11DesktopSession : public DesktopSession {
 public:
  bool taskbar_present() override {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // Windows in the client list may vanish while we read them. This runs
    // before any GTK display exists, so a plain handler is safe here.
    XErrorHandler old = XSetErrorHandler(ignore_x_errors);
    int screen = DefaultScreen(d);
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    Atom tray = XInternAtom(d, selection.c_str(), False);
    bool present = XGetSelectionOwner(d, tray) != None || has_dock_window(d, RootWindow(d, screen));
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return present;
  }
};

}  // namespace

std::unique_ptr<DesktopSession> make_x11_desktop_session() { return std::make_unique<X11DesktopSession>(); }

}  // namespace zarvel
