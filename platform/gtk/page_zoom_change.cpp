#include "platform/gtk/page_zoom_change.h"

#include <cstdlib>

#include "platform/gtk/document_start_script.h"

namespace zarvel {
namespace {

// In a world of its own, so that nothing of the page's scripts is touched.
constexpr const char* kWorld = "zarvel-zoom-change";

// A user style, above the page's own, even its !important. The mark is
// magenta at an alpha of 5/255: nothing to see on any desktop, and nothing
// the page draws in that corner, which lies beyond the open panel. It is 2
// CSS px square so that it covers a whole device px down to the smallest
// zoom, half size: 1 px was drawn as half a px there, too faint to be told.
//
// Between the change's start and the mark the page's CSS filters are off:
// WebKit keeps what it built for an element's filter, at the device scale
// of that moment, until the filter itself changes, and a new window scale
// changes no style. The night look's dimming (a filter on the island's
// content) went on drawing the pill and the open panel at the old scale,
// stretched, until a hover changed it. Taken off and given back once the
// page has the new scale, each filter is built anew at it; the frames
// without them are never shown.
constexpr const char* kStyle =
    "html.zarvel-zoom-change *, html.zarvel-zoom-change *::before, html.zarvel-zoom-change *::after "
    "{ transition: none !important; }\n"
    "html.zarvel-zoom-change:not(.zarvel-zoom-mark) *, html.zarvel-zoom-change:not(.zarvel-zoom-mark) *::before, "
    "html.zarvel-zoom-change:not(.zarvel-zoom-mark) *::after { filter: none !important; }\n"
    "html.zarvel-zoom-mark::after { content: ''; position: fixed; right: 0; bottom: 0; width: 2px; height: 2px; "
    "background: rgba(255, 0, 255, 0.02); pointer-events: none; z-index: 2147483647; }";

// A change's start and its end each count themselves, so that a change's
// wait for the new scale marks nothing once a newer change has begun or
// the change has ended: one ended at its limit before the page had the
// scale would mark later, and that mark would stand into the next change.
constexpr const char* kCount = "window.zarvelZoomChanges = (window.zarvelZoomChanges || 0) + 1;";
// A change during a change drops the mark until WebKit has the newer zoom.
// The style (and layout, which brings all of it) is brought up to date at
// once: WebKit may take this and the mark in one turn, and filters that
// never resolved as off would not be built anew.
constexpr const char* kBegin =
    "document.documentElement.classList.add('zarvel-zoom-change');"
    "document.documentElement.classList.remove('zarvel-zoom-mark');"
    "document.documentElement.getBoundingClientRect();";
// The mark goes on once the page's device pixel ratio is the view's window
// scale (filled in), at once where it is already: the page takes a new scale at a
// rendering update some time after the view has it, later than this script
// under load, and frames marked before would show the page at the old
// scale, filters built at it.
constexpr const char* kMark =
    "(() => {"
    "  const change = window.zarvelZoomChanges;"
    "  const mark = () => document.documentElement.classList.add('zarvel-zoom-mark');"
    "  const scale = matchMedia('(resolution: %ddppx)');"
    "  if (scale.matches) return mark();"
    "  scale.addEventListener('change', function wait() {"
    "    if (window.zarvelZoomChanges !== change) return scale.removeEventListener('change', wait);"
    "    if (!scale.matches) return;"
    "    scale.removeEventListener('change', wait);"
    "    mark();"
    "  });"
    "})();";
// A document loaded during a change is laid out at the zoom WebKit has then.
constexpr const char* kBeginLoaded = "document.documentElement.classList.add('zarvel-zoom-change', 'zarvel-zoom-mark');";
// The page's own scripts hear that the zoom has changed: text measured at
// the old zoom (or at a degenerate one on the way) must be measured again.
constexpr const char* kEnd =
    "document.documentElement.classList.remove('zarvel-zoom-change', 'zarvel-zoom-mark');"
    "window.dispatchEvent(new Event('zarvel-zoom'));";

// The script that marks a document loaded while a change lasts (the page
// reloaded, or its web process started anew), which the current document's
// class never reaches: without it the window would wait behind its picture
// until the change's limit.
constexpr const char* kScriptKey = "zarvel-zoom-change-script";

void run(WebKitWebView* view, const char* script) {
  webkit_web_view_evaluate_javascript(view, script, -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

void set_marking_new_documents(WebKitWebView* view, bool on) {
  set_document_start_script(view, kScriptKey, kWorld, on ? kBeginLoaded : nullptr);
}

}  // namespace

void prepare_page_zoom_changes(WebKitWebView* view) {
  WebKitUserStyleSheet* style = webkit_user_style_sheet_new(kStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), style);
  webkit_user_style_sheet_unref(style);
}

void begin_page_zoom_change(WebKitWebView* view) {
  set_marking_new_documents(view, true);
  run(view, kCount);
  run(view, kBegin);
}

void mark_page_zoom_change_frames(WebKitWebView* view) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
  gchar* script = g_strdup_printf(kMark, scale);
  run(view, script);
  g_free(script);
}

void end_page_zoom_change(WebKitWebView* view) {
  set_marking_new_documents(view, false);
  run(view, kCount);
  run(view, kEnd);
}

bool is_page_zoom_change_mark(uint32_t argb) {
  const int a = argb >> 24, r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
  return a >= 3 && a <= 8 && g == 0 && std::abs(r - a) <= 1 && std::abs(b - a) <= 1;
}

}  // namespace zarvel
