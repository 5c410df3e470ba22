// Waiting for desktop settings GTK can take. Settings GDK cannot take end
// every GTK client that reads them, the page's web process among them (the
// gate keeps them from the program's own GDK, not from that process's). A
// web process that ends while it starts ends the program with it (WebKit
// gives up on one that never told its id): the page is loaded again only
// once the settings are ones the rule takes and have settled
// (settings_settling.h), so that settings written back and forth do not
// meet the new process as it starts.
//
// Loop thread only.
#pragma once

#include <functional>

#include "platform/gtk/settings_gate.h"

namespace zarvel {

// Calls `then` once the settings a GTK client starting now would read are
// taken by the rule and have settled since the last refusal: at once where
// they are (or where no settings manager runs), else after the
// announcement that makes them so, whichever route it comes by (a property
// change, a new manager, the manager gone), or at the end of the settling
// time. Returns whether it waits.
bool when_settings_taken(SettingsGate& gate, std::function<void()> then);

}  // namespace zarvel
