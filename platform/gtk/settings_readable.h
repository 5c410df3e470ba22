// Waiting for desktop settings GTK can read. A property GDK misreads ends
// every GTK client that reads it, the page's web process among them (kept
// from the program's own GDK, not from that process's), and a web process
// started while it stands ends at once, taking the program with it: the
// page is loaded again only once the settings are readable.
//
// Loop thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace zarvel {

// Calls `then` once the settings the desktop announces are readable: at
// once where they are (or where no settings manager runs), else at the
// first readable announcement.
void when_settings_readable(GdkDisplay* display, std::function<void()> then);

}  // namespace zarvel
