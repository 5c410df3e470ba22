// Waiting for the page to be laid out at a size and drawn so. The web view
// shows a frame some time after the page has drawn it, and the page draws
// the next one only once the view has shown the last: a caller that hides
// the view until the page is drawn at a new size waits for a few frames.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace zarvel {

// Calls `done` once, on the loop thread, when the page's viewport is
// `css_width` x `css_height` CSS px (within a px) and a few frames have been
// drawn at it; at once when the page cannot be asked (its process gone).
void when_page_drawn_at(WebKitWebView* view, double css_width, double css_height, std::function<void()> done);

}  // namespace zarvel
