// GLib's shared session-bus connection: the one that libraries take with
// g_bus_get (the tray's indicator and its menu, the web view's look-ups,
// dconf behind a file chooser). GLib makes it with exit-on-close on, which
// ends the whole process with SIGTERM when the session bus goes away; the
// program takes it before any library can make it, and switches that off.
//
// Once closed, the shared connection stays the closed one for as long as
// anybody holds a reference to it; only when the last one is gone does the
// next taker get a new connection.
//
// Threads: safe from any thread. The connection tells of its end
// ("closed") on the thread whose context was current when it was made.
#pragma once

#include <gio/gio.h>

#include "platform/result.h"

namespace zarvel {

// The shared connection, open, with exit-on-close off; a new reference for
// the caller. Makes the connection when nobody holds one. Fails with a text
// when no session bus can be reached, or when the shared connection is a
// closed one that something in the process still holds.
Result<GDBusConnection*> take_shared_session_bus();

// Takes the shared connection and holds it until it closes, so that every
// library that takes it meanwhile gets it with exit-on-close off. Called once
// at start-up, before anything can make it with GLib's default; without a
// session bus nothing is held.
void hold_shared_session_bus();

}  // namespace zarvel
