// page-zoom: the page's zoom, and hearing that a change of it has landed. The
// host zooms the page by the desktop's font DPI (WebKit's zoom level), which
// devicePixelRatio leaves out: it counts the window scale alone. The host
// names the zoom in the root element's data-page-zoom attribute, before the
// page's scripts run and anew on each change; a canvas wants devicePixels()
// backing pixels per CSS px, or the zoom scales it up, blurred.
// While a new zoom goes in the host turns every CSS transition off (which
// cancels the running ones) and text may be laid out at a degenerate zoom for
// a moment, so what was measured then is stale. Once the change is done it
// dispatches "zarvel-zoom" on window from a script world of its own; the DOM
// is shared, so the page's listeners hear it. A change of the window scale
// ends with it too.
// Runs on the page's single script thread.

/** The zoom named by the attribute's text: a positive number, else 1 (no host, as in a
 * browser's preview, whose devicePixelRatio has its zoom in it). */
export function zoomFrom(text) {
  const zoom = typeof text === "string" && text.trim() ? Number(text) : NaN;
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

/** The zoom the host draws the page at. */
export function pageZoom() {
  return zoomFrom(document.documentElement.getAttribute("data-page-zoom"));
}

/** Device pixels per CSS px: the window scale times the page's zoom. */
export function devicePixels() {
  return (window.devicePixelRatio || 1) * pageZoom();
}

/** Calls `fn` after every change of zoom the host has finished. */
export function onZoomLanded(fn) {
  window.addEventListener("zarvel-zoom", () => fn());
}
