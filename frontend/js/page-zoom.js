// page-zoom: hears that a change of the page's zoom has landed. The host zooms
// the page by the desktop's font DPI; while a new zoom goes in it turns every
// CSS transition off (which cancels the running ones) and text may be laid out
// at a degenerate zoom for a moment, so what was measured then is stale. Once
// the change is done it dispatches "zarvel-zoom" on window from a script world
// of its own; the DOM is shared, so the page's listeners hear it.
// Runs on the page's single script thread.

/** Calls `fn` after every change of zoom the host has finished. */
export function onZoomLanded(fn) {
  window.addEventListener("zarvel-zoom", () => fn());
}
