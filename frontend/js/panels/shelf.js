// The "Shelf" panel: files and folders put aside by dropping them on the island, by the file picker,
// by the download card or by the clipboard panel after a save. Tiles open on double click, show
// their folder on right click and drag out into other programs. The list is stored under "shelf"
// (path, name, ext, size, is_dir); thumbnails, selection and preview entries live in memory only.
// Files dropped on the island come through shelf-drop.js, which owns the drop zone. Emits "shelf"
// after every stored change; follows the host's "shelf-drag-end". File names are outside text and
// go in as text.

import { invoke, listen, isDesktop } from "../bridge.js";
import { bus, load, save } from "../store.js";
import { h, hashColor, fmtBytes } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { island, holdIsland, collapse } from "../island.js";
import { showActivity } from "../activity.js";
import { tinted, isPicture, failureCard } from "../cards.js";
import { openOutside } from "../opening.js";
import { wireFileDrop } from "./shelf-drop.js";

const DRAG_END_COLLAPSE_MS = 300;
const DRAG_OUT_PX = 6;
const PICKER_INPUT_MS = 60_000;

const STORED_FIELDS = ["path", "name", "ext", "size", "is_dir"];

function loadItems() {
  const list = load("shelf", []);
  if (!Array.isArray(list)) return [];
  return list.filter((x) => x && typeof x.path === "string").map((x) => ({ ...x }));
}

let items = loadItems();
const thumbs = new Map();
const selected = new Set();
let dragOutActive = false;
let releaseDragOut = () => {};
// The tiles of the running drag-out, by path: a redraw during the drag (the click that ends the
// press, a selection change) must keep them faded.
const draggingPaths = new Set();
let view = null; // {count, hint, clearBtn, grid} once mounted
let dropWired = false;

const onShelf = (path) => items.some((x) => x.path === path);

function rememberThumb(info) {
  if (isPicture(info.thumb)) thumbs.set(info.path, info.thumb);
}

function persist() {
  const stored = items.filter((x) => !x.preview).map((x) => Object.fromEntries(STORED_FIELDS.map((k) => [k, x[k]])));
  save("shelf", stored);
  bus.emit("shelf");
}

function collapseLater(ms) {
  setTimeout(() => {
    if (!island.hovering) collapse();
  }, ms);
}

/** Adds the paths that are not on the shelf yet; a failure shows its card here, so it never rejects. */
export async function addPaths(paths) {
  const wanted = [...new Set((paths || []).filter((p) => typeof p === "string" && !onShelf(p)))];
  if (!wanted.length) return;
  let infos;
  try {
    infos = (await invoke("file_info", { paths: wanted })) || [];
  } catch (e) {
    showActivity(failureCard("shelf-err", "Couldn't add to Shelf", e, { force: true }));
    return;
  }
  let added = 0;
  let last = null;
  for (const info of infos) {
    // Another addition may have put the same path on the shelf while this one waited for the host.
    if (!info || typeof info.path !== "string" || onShelf(info.path)) continue;
    rememberThumb(info);
    const { thumb, ...rest } = info;
    void thumb;
    items.unshift({ ...rest, fresh: true });
    added += 1;
    last = info;
  }
  if (!added) return;
  persist();
  render();
  showActivity({
    key: "shelf-added", small: true,
    icon: tinted("tray", "var(--accent)"),
    title: added === 1 ? "Added to Shelf" : added + " files added to Shelf",
    sub: added === 1 ? last.name : null,
    w: 340, h: 48, duration: 1600,
  });
}

function addBrowserFiles(files) {
  for (const file of Array.from(files || [])) {
    const path = "preview://" + file.name;
    if (onShelf(path)) continue;
    const dot = file.name.lastIndexOf(".");
    const ext = dot >= 0 ? file.name.slice(dot + 1).toLowerCase() : "";
    if (String(file.type).startsWith("image/")) thumbs.set(path, URL.createObjectURL(file));
    items.unshift({ path, name: file.name, ext, size: file.size, is_dir: false, fresh: true, preview: true });
  }
  persist();
  render();
}

async function pickFiles() {
  if (!isDesktop) {
    const input = h("input", { type: "file", multiple: true, style: { display: "none" } });
    input.addEventListener("change", () => addBrowserFiles(input.files));
    document.body.append(input);
    input.click();
    setTimeout(() => input.remove(), PICKER_INPUT_MS);
    return;
  }
  const release = holdIsland();
  try {
    const paths = await invoke("pick_files").catch((e) => {
      showActivity(failureCard("shelf-err", "Couldn't open file picker", e, { force: true }));
      return null;
    });
    if (Array.isArray(paths) && paths.length) await addPaths(paths);
  } finally {
    release();
  }
}

function onDragOutEnd() {
  dragOutActive = false;
  releaseDragOut();
  draggingPaths.clear();
  render();
  collapseLater(DRAG_END_COLLAPSE_MS);
}

function wireDrop() {
  if (dropWired) return;
  dropWired = true;
  wireFileDrop({ addPaths, addFiles: addBrowserFiles, draggingOut: () => dragOutActive, collapseLater });
  listen("shelf-drag-end", onDragOutEnd);
}

// ---- drag out -----------------------------------------------------------------

async function dragOut(item, tile) {
  const paths = selected.has(item.path) && selected.size > 1 ? [...selected] : [item.path];
  draggingPaths.add(item.path);
  tile.classList.add("dragging");
  releaseDragOut = holdIsland();
  dragOutActive = true;
  try {
    await invoke("shelf_drag", { paths });
  } catch (e) {
    dragOutActive = false;
    releaseDragOut();
    draggingPaths.clear();
    render();
    showActivity(failureCard("shelf-err", "Can't drag out", e, { w: 400, force: true }));
  }
}

function watchDragOut(e, item, tile) {
  if (e.button !== 0 || e.target.closest(".x")) return;
  const x0 = e.clientX;
  const y0 = e.clientY;
  const stop = () => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", stop);
  };
  const move = (m) => {
    if (Math.hypot(m.clientX - x0, m.clientY - y0) < DRAG_OUT_PX) return;
    stop();
    dragOut(item, tile);
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", stop);
}

// ---- drawing --------------------------------------------------------------------

function removeItem(item) {
  items = items.filter((x) => x !== item);
  selected.delete(item.path);
  persist();
  render();
}

function thumbOf(item) {
  // Every thumbnail kept was vetted when it came (or made by the page in the preview), and is
  // drawn as an image element: see pictureOf in cards.js.
  const url = thumbs.get(item.path);
  if (url) return h("div.file-thumb", null, h("img", { alt: "", src: url }));
  const box = h("div.file-thumb", { style: { background: hashColor(item.ext || "dir") } });
  if (item.is_dir) box.innerHTML = icon("folder");
  else box.textContent = item.ext ? Array.from(item.ext).slice(0, 4).join("").toUpperCase() : "?";
  return box;
}

function fileTile(item) {
  const classes = [
    "file", selected.has(item.path) && "sel", item.missing && "missing", item.fresh && "enter",
    draggingPaths.has(item.path) && "dragging",
  ].filter(Boolean);
  item.fresh = false;
  const tile = h("div", { class: classes.join(" "), title: item.preview ? item.name : item.path });
  tile.append(
    thumbOf(item),
    h("div.file-name", { text: item.name ?? "" }),
    h("div.file-size", { text: item.is_dir ? "Folder" : fmtBytes(item.size) }),
    h("button.x", {
      title: "Remove from Shelf",
      html: icon("x"),
      onclick: (e) => {
        e.stopPropagation();
        removeItem(item);
      },
    }),
  );
  tile.addEventListener("click", (e) => {
    if (e.ctrlKey) {
      if (selected.has(item.path)) selected.delete(item.path);
      else selected.add(item.path);
    } else {
      selected.clear();
      selected.add(item.path);
    }
    render();
  });
  tile.addEventListener("dblclick", () => {
    if (!item.preview) openOutside("open_path", { path: item.path }, item.name);
  });
  tile.addEventListener("contextmenu", (e) => {
    e.preventDefault();
    e.stopPropagation();
    if (!item.preview) openOutside("reveal_path", { path: item.path }, "the folder of " + item.name);
  });
  tile.addEventListener("pointerdown", (e) => watchDragOut(e, item, tile));
  return tile;
}

function render() {
  if (!view) return;
  const n = items.length;
  view.count.textContent = n === 0 ? "" : n + (n === 1 ? " item" : " items");
  view.clearBtn.hidden = n === 0;
  view.hint.hidden = n === 0;
  view.grid.replaceChildren();
  if (!n) {
    view.grid.append(
      emptyState("tray", "Shelf is empty", ["Drag files onto the notch to keep them here, or click ", h("b", { text: "Add files" }), "."], "shelf-empty"),
    );
    return;
  }
  for (const item of items) view.grid.append(fileTile(item));
}

async function lookUpStored() {
  if (!items.length) return;
  let infos;
  try {
    infos = (await invoke("file_info", { paths: items.map((x) => x.path) })) || [];
  } catch {
    return;
  }
  for (const info of infos) {
    if (!info) continue;
    rememberThumb(info);
    const item = items.find((x) => x.path === info.path);
    if (item) item.missing = !info.exists;
  }
  render();
}

export default {
  id: "shelf",
  title: "Shelf",
  icon: "tray",

  mount(root) {
    const count = h("span.muted");
    const hint = h("span.faint.shelf-hint", { text: "Drag out to copy · double-click to open" });
    const addBtn = h("button.btn", { html: icon("filePlus"), onclick: () => pickFiles() }, " Add files");
    const clearBtn = h("button.btn", {
      html: icon("trash"),
      onclick: () => {
        items = [];
        selected.clear();
        persist();
        render();
      },
    }, " Clear");
    const grid = h("div.shelf-grid");
    root.append(
      h("div.shelf", null, [
        h("div.row", null, [h("div.panel-title", { text: "Shelf" }), count, h("div.grow"), hint, addBtn, clearBtn]),
        grid,
      ]),
    );
    view = { count, hint, clearBtn, grid };
    render();
    lookUpStored();
    wireDrop();
  },
};
