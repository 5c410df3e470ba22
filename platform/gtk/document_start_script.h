// One script of the host's own, kept on a web view under a name, that runs
// at the start of every document the view loads from then on (a reload, a
// new web process): for what the current document is told once and a new
// one would never hear.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace zarvel {

// Puts `source` in place of the script kept under `key`, run in the script
// world `world`; a null `source` takes the script away.
void set_document_start_script(WebKitWebView* view, const char* key, const char* world, const char* source);

}  // namespace zarvel
