// The "Quick Launch" panel: a grid of shortcuts (apps, files, folders, shell
// and app URIs, web sites) that open with a click or, with the appHotkeys
// setting, Ctrl+Alt+1..9, reordered by dragging and renamed or removed while
// editing; a "Pin …" button for the app in front; and the picker
// (apps-picker.js). The list itself is apps-list.js's, the icons apps-icons.js's.
// Hears on the bus "sys" (the app in front) and "settings" (appHotkeys);
// emits nothing. Runs on the page's script thread.
//
// Names, targets and app names are outside text: text nodes only. Icons are
// our own drawings, or images from image data URLs the host gave.

import { bus, settings, state } from "../store.js";
import { h } from "../util.js";
import { icon } from "../icons.js";
import { sortable } from "../sortable.js";
import { collapse } from "../island.js";
import { showActivity } from "../activity.js";
import { openOutside } from "../opening.js";
import {
  shortcuts, shortcutAt, isPinned, addShortcut, removeShortcut, renameShortcut, reorderShortcuts, prettyApp,
} from "./apps-list.js";
import { fetchMissingIcons, iconNode } from "./apps-icons.js";
import { appPicker } from "./apps-picker.js";
import { onZoomLanded } from "../page-zoom.js";

const MAX_SHORTCUTS = 64;
const NAME_MAX = 40;

async function ensureIcons() {
  if (await fetchMissingIcons(shortcuts())) panel.render();
}

// ---- launching ------------------------------------------------------------------------

/** Opens a shortcut and says so in a small card, or why not. */
export async function launchApp(e) {
  collapse(true);
  if (!(await openOutside("launch_app", { target: e.target, args: e.args ?? null }, e.name))) return;
  showActivity({
    key: "launch", small: true, icon: iconNode(e, true), iconBg: "transparent",
    title: "Opening " + e.name, w: 320, h: 48, duration: 1300,
  });
}

/** Launches the n-th shortcut, counted from 1; nothing when there is none. */
export function launchIndex(n) {
  const e = shortcutAt(n);
  if (e) launchApp(e);
}

/** Adds a shortcut unless one with the same target is pinned; answers whether it was added. */
function addApp(entry) {
  if (!addShortcut(entry)) return false;
  ensureIcons();
  return true;
}

// ---- the panel ---------------------------------------------------------------------------

const panel = {
  id: "apps",
  title: "Quick Launch",
  icon: "grid",
  editing: false,

  mount(root) {
    this.hint = h("span.apps-hint.faint.ellipsis");
    this.pinBtn = h("button.btn.apps-pin", { type: "button", hidden: true, onclick: () => this.pinForeground() });
    this.editBtn = h("button.btn.apps-edit", { type: "button", onclick: () => this.setEditing(!this.editing) });
    this.grid = h("div.app-grid");
    this.main = h("div.apps-main", null, [
      h("div.apps-head", null, [h("div.panel-title", { text: "Quick Launch" }), this.hint, h("span.grow"), this.pinBtn, this.editBtn]),
      this.grid,
    ]);

    this.root = h("div.apps", null, [this.main]);
    this.picker = appPicker(this.root, { add: addApp, closed: () => this.render() });
    this.root.append(this.picker.el);
    root.append(this.root);

    sortable(this.grid, {
      item: ".app-tile",
      ignore: ".x, [contenteditable]",
      onSort: (keys) => {
        reorderShortcuts(keys);
        this.render();
      },
    });

    bus.on("sys", () => this.renderPin());
    bus.on("settings", (c) => {
      if (c && c.key === "appHotkeys") this.render();
    });
    // A larger zoom wants the icons at more pixels (apps-icons.js).
    onZoomLanded(() => {
      if (this.visible) ensureIcons();
    });
    this.render();
    ensureIcons();
  },

  show() {
    this.render();
    ensureIcons();
  },

  hide() {
    this.setEditing(false);
    this.picker?.close();
  },

  setEditing(on) {
    if (this.editing === on) return;
    this.editing = on;
    this.render();
  },

  render() {
    if (!this.grid) return;
    const hotkeys = !!settings.appHotkeys;
    this.root.classList.toggle("editing", this.editing);
    this.hint.textContent = this.editing
      ? "Drag to reorder · click a name to rename"
      : shortcuts().length
        ? hotkeys
          ? "Ctrl + Alt + 1…9 to launch · drag to reorder"
          : "Click to open · drag to reorder"
        : "";
    this.editBtn.className = this.editing ? "btn primary apps-edit" : "btn apps-edit";
    this.editBtn.replaceChildren(h("span", { html: icon(this.editing ? "check" : "edit") }), this.editing ? "Done" : "Edit");
    this.renderPin();

    const tiles = shortcuts().map((e, i) => this.tile(e, i, hotkeys));
    if (this.editing || shortcuts().length < MAX_SHORTCUTS) {
      tiles.push(
        h("button.app-tile.add", { type: "button", title: "Add a shortcut", onclick: () => this.picker.open() }, [
          h("div.app-icon", { html: icon("plus") }),
          h("div.app-name", { text: "Add" }),
        ]),
      );
    }
    this.grid.replaceChildren(...tiles);
  },

  tile(e, i, hotkeys) {
    const name = h("div.app-name", null, e.name);
    const tile = h("div.app-tile", { "data-key": e.id }, [
      !this.editing && hotkeys && i < 9 ? h("span.app-key", { text: String(i + 1) }) : null,
      iconNode(e),
      name,
    ]);
    if (!this.editing) {
      tile.title = e.name + "\n" + e.target + (e.args ? " " + e.args : "") + "\nDrag to reorder";
      tile.addEventListener("click", () => launchApp(e));
      return tile;
    }
    name.contentEditable = "plaintext-only";
    name.spellcheck = false;
    name.addEventListener("keydown", (k) => {
      if (k.key === "Enter") {
        k.preventDefault();
        name.blur();
      }
    });
    name.addEventListener("blur", () => {
      const next = name.textContent.trim().slice(0, NAME_MAX);
      if (next && next !== e.name) {
        renameShortcut(e, next);
      }
      name.textContent = e.name;
    });
    tile.append(
      h("button.x", { type: "button", title: "Remove", html: icon("x"), onclick: () => {
        removeShortcut(e);
        this.render();
      } }),
    );
    return tile;
  },

  renderPin() {
    const s = state.sys || {};
    const path = typeof s.app_path === "string" ? s.app_path : "";
    const show = !!path && !this.editing && !isPinned(path) && !/[\\/](explorer|zarvel-vurev)\.exe$/i.test(path);
    this.pinBtn.hidden = !show;
    if (!show) return;
    const label = "Pin " + prettyApp(s.app);
    this.pinBtn.title = label;
    this.pinBtn.replaceChildren(h("span", { html: icon("plus") }), h("span.ellipsis", { text: label }));
  },

  pinForeground() {
    const s = state.sys || {};
    if (typeof s.app_path !== "string" || !s.app_path) return;
    addApp({ name: prettyApp(s.app), target: s.app_path });
    this.render();
  },
};

export default panel;
