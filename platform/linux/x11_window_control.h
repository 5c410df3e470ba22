// WindowControl on X11: the window manager's client list (or, with no
// window manager, the root's mapped children), EWMH activation (or plain
// focus), and key chords through the XTEST extension.
//
// Threads: safe from any thread; each thread uses its own display
// connection.
#pragma once

#include "platform/window_control.h"

namespace zarvel {

WindowControl& x11_window_control();

}  // namespace zarvel
