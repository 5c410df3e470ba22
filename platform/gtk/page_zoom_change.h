// The page while it follows a new zoom.
//
// WebKit takes a new zoom as a change of every length, and the page's
// transitions animated it: the pill grew or shrank for half a second, its
// size apart from the transform that centres it, so that under load frames
// showed it off its place. The page holds its transitions from the moment
// the desktop announces the new resolution (WebKit follows it only once
// GTK's settings do, after) until the change has landed.
//
// And the page marks the frames it draws once WebKit has the new zoom with
// a faint pixel at its viewport's bottom right corner: a frame that the web
// view draws with the mark in the view's own corner was laid out at the
// view's size, after the new zoom. The view goes on drawing its last frame, at its top left,
// for some time after it has been resized, and the page's own frame clock
// says nothing of what the view has shown.
//
// Its CSS filters are off until the mark, and so built anew at the new
// device scale: WebKit rebuilds a filter only when its style changes.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

namespace zarvel {

// Once, before the page is loaded: the style of a page following a zoom.
void prepare_page_zoom_changes(WebKitWebView* view);

// The page holds its transitions and stops marking its frames, and any
// document loaded before the change ends holds them and marks its frames.
// Called before WebKit hands the page its new zoom.
void begin_page_zoom_change(WebKitWebView* view);
// The page marks its frames: called once WebKit has handed the page its new
// zoom and the view its new window scale (the messages reach the page in
// the order they are sent), so that no frame laid out before either is
// marked; the page itself waits until its device pixel ratio is the view's
// scale, which it takes only at a rendering update.
void mark_page_zoom_change_frames(WebKitWebView* view);
// And lets them run again, stops marking, and tells the page's scripts
// (a "zarvel-zoom" event on its window). Also called alone where a change
// needs no marks (the window not shown), after the new zoom.
void end_page_zoom_change(WebKitWebView* view);

// Whether a pixel (cairo's premultiplied ARGB) is the mark.
bool is_page_zoom_change_mark(uint32_t argb);

}  // namespace zarvel
