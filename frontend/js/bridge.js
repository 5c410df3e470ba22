// bridge: the front end's only contact with the host. Offers `invoke` (call a
// host command), `send` (call one without waiting), `listen` (follow a host
// event) and `onFileDrag` (follow files dragged over the window). Decides once,
// at load, whether it runs inside the desktop program (the framework's global
// API object is there) or in a plain browser, where the preview module stands
// in for the host; only then is that module loaded. Uses no bus; no other
// module touches the global API object.

const api = globalThis.__ZARVEL__;

export const isDesktop = Boolean(api && api.core);

// One promise for every preview call keeps calls and subscriptions in the
// order they were made, as the host would see them.
const preview = isDesktop ? null : import("./preview.js");

export function invoke(cmd, args = {}) {
  if (isDesktop) return api.core.invoke(cmd, args);
  return preview.then((p) => p.answer(cmd, args));
}

// For commands whose outcome nobody waits for: a failure shows nothing.
export function send(cmd, args) {
  invoke(cmd, args).catch(() => {});
}

export function listen(name, fn) {
  if (isDesktop) return api.event.listen(name, (event) => fn(event ? event.payload : undefined));
  return preview.then((p) => p.follow(name, fn));
}

// ---- file drags -------------------------------------------------------------

const DRAG_STEPS = ["enter", "over", "drop", "leave"];

// Set by the first host "file-drag": from then on the framework's own drag
// events describe the same drags again and are ignored, so that each step of
// a drag reaches the callback once.
let hostDragSeen = false;

export function onFileDrag(fn) {
  if (isDesktop) followDesktopDrags(fn);
  else followBrowserDrags(fn);
}

function followDesktopDrags(fn) {
  listen("file-drag", (p) => {
    hostDragSeen = true;
    fn({ type: p?.kind, paths: p?.paths });
  });
  for (const step of DRAG_STEPS) {
    listen("zarvel://drag-" + step, (p) => {
      if (hostDragSeen) return;
      fn({ type: step, paths: Array.isArray(p?.paths) ? p.paths : [] });
    });
  }
}

function carriesFiles(e) {
  const types = e.dataTransfer?.types;
  return Boolean(types) && Array.from(types).includes("Files");
}

function followBrowserDrags(fn) {
  let depth = 0; // enter/leave pairs nest as the pointer crosses inner elements
  window.addEventListener("dragenter", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (depth++ === 0) fn({ type: "enter", paths: null });
  });
  window.addEventListener("dragover", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
    fn({ type: "over" });
  });
  window.addEventListener("dragleave", (e) => {
    if (!carriesFiles(e)) return;
    depth -= 1;
    if (depth <= 0) {
      depth = 0;
      fn({ type: "leave" });
    }
  });
  window.addEventListener("drop", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    depth = 0;
    fn({ type: "drop", files: e.dataTransfer.files });
  });
}
