// shelf-drop: the island's file drop. While files are dragged over the window
// the island is held open on the Shelf tab and shows its drop zone; "leave",
// a drop or a drag gone stale closes it again. A drop is handed to the shelf
// through the functions wireFileDrop is given (one drop the host reports twice
// is taken once). Follows the bridge's file drags; no bus.
// Runs on the page's single script thread.

import { onFileDrag } from "../bridge.js";
import { h, $ } from "../util.js";
import { icon } from "../icons.js";
import { island, holdIsland, expand } from "../island.js";

const DROP_REPEAT_MS = 1500;
const LEAVE_COLLAPSE_MS = 450;
// A drag whose "leave" never comes (the source died, the pointer left while the window was busy)
// must not hold the island open for ever. Drag steps come only with pointer moves, so a pointer
// held still sends none: after this long without one the zone stays while the pointer is over the
// island, and is released otherwise. A later step of the same drag opens it again.
const DRAG_STALE_MS = 5000;

const drag = { on: false, files: false, lastKey: "", lastAt: -Infinity, staleTimer: 0, release: () => {} };
// The shelf's side: addPaths(paths), addFiles(files) for a browser's File objects, draggingOut()
// (its own drag out is no drop) and collapseLater(ms).
let shelf = null;

function dropZone() {
  return $("#island .drop-zone");
}

function startDrop() {
  armStale();
  if (drag.on) return;
  drag.on = true;
  drag.release = holdIsland();
  dropZone()?.classList.add("on");
  expand("shelf");
}

function endDrop(dropped) {
  clearTimeout(drag.staleTimer);
  if (!drag.on) return;
  drag.on = false;
  dropZone()?.classList.remove("on");
  drag.release();
  if (!dropped) shelf.collapseLater(LEAVE_COLLAPSE_MS);
}

function armStale() {
  clearTimeout(drag.staleTimer);
  drag.staleTimer = setTimeout(() => {
    if (island.hovering) armStale();
    else endDrop(false);
  }, DRAG_STALE_MS);
}

function onDrag(d) {
  if (shelf.draggingOut() || !d) return;
  switch (d.type) {
    case "enter":
      drag.files = !Array.isArray(d.paths) || d.paths.length > 0;
      if (drag.files) startDrop();
      return;
    case "over":
      if (drag.files) startDrop();
      return;
    case "leave":
      drag.files = false;
      endDrop(false);
      return;
    case "drop":
      drag.files = false;
      endDrop(true);
      if (d.files) {
        shelf.addFiles(d.files);
        return;
      }
      if (!Array.isArray(d.paths) || !d.paths.length) return;
      {
        const key = d.paths.join("\n");
        const now = Date.now();
        if (key === drag.lastKey && now - drag.lastAt < DROP_REPEAT_MS) return;
        drag.lastKey = key;
        drag.lastAt = now;
        shelf.addPaths(d.paths);
      }
      return;
    default:
  }
}

/** Puts the drop zone's text in and follows the bridge's file drags; the shelf calls it once. */
export function wireFileDrop(shelfSide) {
  shelf = shelfSide;
  const inner = $("#island .drop-inner");
  if (inner) inner.replaceChildren(h("span", { html: icon("download") }), h("span", { text: "Drop to add to Shelf" }));
  onFileDrag(onDrag);
}
