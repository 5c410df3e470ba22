// Tells the page the zoom it is drawn at.
//
// WebKit's zoom level (the desktop's font DPI over 96) is nowhere in the
// page's reach: devicePixelRatio counts GDK's window scale alone, and no CSS
// or script value shows the zoom. A canvas sized by devicePixelRatio then
// has a backing store of the page's CSS px, which the zoom scales up,
// blurred. The page finds the zoom as the attribute data-page-zoom of its
// root element (set before any of its scripts runs, and anew on each
// change, before the change's "zarvel-zoom" event), and draws its canvases
// at devicePixelRatio times that.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace zarvel {

// The page, and every document loaded after, is at `zoom`.
void tell_page_zoom(WebKitWebView* view, double zoom);

}  // namespace zarvel
