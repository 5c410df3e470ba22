// The "Quick Launch" panel: a grid of shortcuts (apps, files, folders, shell
// and app URIs, web sites) that open with a click or, with the appHotkeys
// setting, Ctrl+Alt+1..9; a picker that offers the app menu's apps, a typed
// target, the file picker and the app in front. The list is stored whole under
// "apps"; the shortcut icons live in the shared stored object "appIcons",
// where this module writes only the targets it set itself.
// Hears on the bus "sys" (the app in front) and "settings" (appHotkeys);
// emits nothing. Runs on the page's script thread.
//
// Names, targets and app names are outside text: text nodes only. Icons are
// our own drawings, or images from image data URLs the host gave.

import { invoke, isDesktop } from "../bridge.js";
import { bus, settings, state, load, save } from "../store.js";
import { h, hashColor } from "../util.js";
import { icon } from "../icons.js";
import { sortable } from "../sortable.js";
import { emptyState } from "../empty-state.js";
import { collapse } from "../island.js";
import { showActivity } from "../activity.js";
import { isImageUrl } from "../appcolors.js";
import { typedTarget, needsLookup, nameFromTarget, isWebTarget } from "./apps-targets.js";

const MAX_SHORTCUTS = 64;
const MAX_PICKER_APPS = 150;
const NAME_MAX = 40;
const ICON_BATCH = 16;
const ICON_BATCH_DELAY_MS = 60;
const FIELDS = ["id", "name", "target", "args", "emoji", "glyph", "fallback", "color"];

// The built-in shortcuts new users get: the host starts what this desktop has for each (the
// file manager, its settings, calculator, ...) and says so when nothing installed fits.
export const DEFAULT_APPS = Object.freeze([
  { id: "d0", name: "Files", target: "zarvel:files", fallback: "folder", color: "#ffb340" },
  { id: "d1", name: "Settings", target: "zarvel:settings", fallback: "gear", color: "#636366" },
  { id: "d2", name: "Calculator", target: "zarvel:calculator", fallback: "calc", color: "#ff9f0a" },
  { id: "d3", name: "Text Editor", target: "zarvel:text-editor", fallback: "note", color: "#30b0c7" },
  { id: "d4", name: "System Monitor", target: "zarvel:system-monitor", fallback: "cpu", color: "#30d158" },
  { id: "d5", name: "Downloads", target: "zarvel:downloads", fallback: "download", color: "#0a84ff" },
  { id: "d6", name: "Screenshot", target: "zarvel:screenshot", glyph: "scissors", color: "#ff375f" },
  { id: "d7", name: "Lock", target: "zarvel:lock", glyph: "lock", color: "#636366" },
].map(Object.freeze));

const PRETTY = new Map([
  ["code", "VS Code"], ["msedge", "Edge"], ["chrome", "Chrome"], ["firefox", "Firefox"], ["winword", "Word"],
  ["excel", "Excel"], ["powerpnt", "PowerPoint"], ["outlook", "Outlook"], ["ms-teams", "Teams"],
  ["applicationframehost", "Windows app"], ["windowsterminal", "Terminal"], ["obs64", "OBS Studio"],
  ["steamwebhelper", "Steam"], ["spotify", "Spotify"], ["discord", "Discord"], ["whatsapp", "WhatsApp"],
  ["telegram", "Telegram"], ["notepad", "Notepad"], ["devenv", "Visual Studio"], ["idea64", "IntelliJ IDEA"],
  ["photoshop", "Photoshop"], ["figma", "Figma"], ["brave", "Brave"], ["opera", "Opera"],
]);

/** A display name for a process base name. */
export function prettyApp(name) {
  const raw = String(name ?? "");
  return PRETTY.get(raw.toLowerCase()) || raw.charAt(0).toUpperCase() + raw.slice(1);
}

// ---- the list -------------------------------------------------------------------

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

function entryOf(raw) {
  const e = {};
  for (const f of FIELDS) if (typeof raw[f] === "string") e[f] = raw[f];
  return e;
}

function loadApps() {
  const stored = load("apps", null);
  if (!Array.isArray(stored)) return DEFAULT_APPS.map((e) => ({ ...e }));
  return stored.filter((e) => isRecord(e) && typeof e.target === "string").map(entryOf);
}

let apps = loadApps();
let installed = null; // the app menu's apps, read once per page life
// Typed paths and program names -> whether the host found them (a promise while it is asked).
const lookedUp = new Map();

function persist() {
  save("apps", apps.map(entryOf));
}

const sameTarget = (a, b) => String(a ?? "").trim().toLowerCase() === String(b ?? "").trim().toLowerCase();
const isPinned = (target) => apps.some((e) => sameTarget(e.target, target));
const newId = () =>
  "a" + Date.now().toString(36) + Array.from({ length: 3 }, () => Math.floor(Math.random() * 36).toString(36)).join("");

// ---- icons -------------------------------------------------------------------------

function storedIcons() {
  const stored = load("appIcons", {});
  return isRecord(stored) ? stored : {};
}

const startIcons = storedIcons(); // as read at load; targets this module never set keep these
const setIcons = new Map(); // target -> data URL, null ("the host has none"), or undefined (forget)
// Targets the host gave no answer for (a failed or short reply): not asked again in this page
// life, but never stored, so a later start asks again.
const unanswered = new Set();
const pickerIcons = new Map(); // target -> 32 px data URL or null; memory only

function cachedIcon(target) {
  if (setIcons.has(target)) return setIcons.get(target);
  return Object.hasOwn(startIcons, target) ? startIcons[target] : undefined;
}

const hasIconEntry = (target) => cachedIcon(target) !== undefined || unanswered.has(target);

function saveIcons() {
  const stored = storedIcons();
  for (const [target, url] of setIcons) {
    if (url === undefined) delete stored[target];
    else stored[target] = url;
  }
  save("appIcons", stored);
}

/** The host's icons for the targets: one data URL or null each; an empty list outside the
 * desktop program, for no targets, or when the host fails or answers nothing. */
export async function loadIcons(targets, size = 64) {
  if (!isDesktop || !targets || !targets.length) return [];
  try {
    const reply = await invoke("app_icons", { targets, size });
    return Array.isArray(reply) ? reply : [];
  } catch {
    return [];
  }
}

/** The image drawn into a size by size canvas, as a PNG data URL; null when it does not load. */
export function compress(url, size = 64) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = size;
        canvas.height = size;
        canvas.getContext("2d").drawImage(img, 0, 0, size, size);
        resolve(canvas.toDataURL("image/png"));
      } catch {
        resolve(null);
      }
    };
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

async function ensureIcons() {
  if (!isDesktop) return;
  const missing = [...new Set(apps.filter((e) => !e.glyph && !hasIconEntry(e.target)).map((e) => e.target))];
  if (!missing.length) return;
  for (const t of missing) unanswered.add(t); // asked now: not again while this request runs
  const reply = await loadIcons(missing, 64);
  let changed = false;
  for (let i = 0; i < missing.length; i++) {
    const t = missing[i];
    if (i >= reply.length || (reply[i] !== null && !isImageUrl(reply[i]))) continue;
    unanswered.delete(t);
    setIcons.set(t, reply[i] === null ? null : await compress(reply[i], 64));
    changed = true;
  }
  if (changed) saveIcons();
  panel.render();
}

/** The icon of a shortcut as a node, at the tile size or small ("sm"). */
function iconNode(e, small = false) {
  const cls = "div.app-icon" + (small ? ".sm" : "");
  const tile = (name, color) => h(cls + ".letter", { style: { "--c": color }, html: icon(name) });
  if (e.glyph) return tile(e.glyph, e.color || hashColor(e.name));
  const url = cachedIcon(e.target) || pickerIcons.get(e.target);
  if (isImageUrl(url)) return h(cls, null, h("img", { src: url, alt: "", draggable: "false" }));
  if (e.emoji) return h(cls + ".emoji", null, e.emoji);
  if (e.fallback) return tile(e.fallback, e.color || hashColor(e.name));
  if (isWebTarget(e.target)) return tile("globe", hashColor(e.target));
  const letter = e.name ? Array.from(e.name)[0].toUpperCase() : "?";
  return h(cls + ".letter", { style: { "--c": hashColor(e.name) } }, letter);
}

// ---- launching ------------------------------------------------------------------------

/** Opens a shortcut and says so in a small card. */
export async function launchApp(e) {
  collapse(true);
  try {
    await invoke("launch_app", { target: e.target, args: e.args ?? null });
    showActivity({
      key: "launch", small: true, icon: iconNode(e, true), iconBg: "transparent",
      title: "Opening " + e.name, w: 320, h: 48, duration: 1300,
    });
  } catch (err) {
    showActivity({
      key: "launch", small: true, icon: icon("x"), title: "Couldn't open " + e.name,
      sub: String((err && err.message) || err), w: 400, h: 48, duration: 3000,
    });
  }
}

/** Launches the n-th shortcut, counted from 1; nothing when there is none. */
export function launchIndex(n) {
  const e = apps[Number(n) - 1];
  if (e) launchApp(e);
}

/** Adds a shortcut unless one with the same target is pinned; answers whether it was added. */
function addApp({ name, target }) {
  if (isPinned(target)) return false;
  apps.push({ id: newId(), name: String(name ?? ""), target: String(target) });
  persist();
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

    this.search = h("input.input.grow.picker-search", { type: "text", placeholder: "Search apps, or type a path, program or link", spellcheck: "false" });
    this.list = h("div.list.picker-list");
    const browse = isDesktop
      ? h("button.btn", { type: "button", title: "Pick a program, file, or shortcut", onclick: () => this.browse() }, [h("span", { html: icon("folder") }), "Browse…"])
      : null;
    this.picker = h("div.picker", null, [
      h("div.row", null, [h("button.icon-btn.sm", { type: "button", title: "Back", html: icon("back"), onclick: () => this.closePicker() }), this.search, browse]),
      this.list,
    ]);
    this.root = h("div.apps", null, [this.main, this.picker]);
    root.append(this.root);

    this.search.addEventListener("input", () => this.renderPicker());
    this.search.addEventListener("keydown", (e) => {
      if (e.key === "Enter") this.list.querySelector(".item.pick")?.click();
      else if (e.key === "Escape") {
        e.stopPropagation();
        this.closePicker();
      }
    });
    sortable(this.grid, {
      item: ".app-tile",
      ignore: ".x, [contenteditable]",
      onSort: (keys) => {
        const byId = new Map(apps.map((e) => [e.id, e]));
        apps = [...keys.map((k) => byId.get(k)).filter(Boolean), ...apps.filter((e) => !keys.includes(e.id))];
        persist();
        this.render();
      },
    });
    this.iconQueue = new Set();
    this.iconTimer = 0;
    this.observer = new IntersectionObserver((seen) => this.queuePickerIcons(seen), { root: this.list });

    bus.on("sys", () => this.renderPin());
    bus.on("settings", (c) => {
      if (c && c.key === "appHotkeys") this.render();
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
    this.closePicker();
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
      : apps.length
        ? hotkeys
          ? "Ctrl + Alt + 1…9 to launch · drag to reorder"
          : "Click to open · drag to reorder"
        : "";
    this.editBtn.className = this.editing ? "btn primary apps-edit" : "btn apps-edit";
    this.editBtn.replaceChildren(h("span", { html: icon(this.editing ? "check" : "edit") }), this.editing ? "Done" : "Edit");
    this.renderPin();

    const tiles = apps.map((e, i) => this.tile(e, i, hotkeys));
    if (this.editing || apps.length < MAX_SHORTCUTS) {
      tiles.push(
        h("button.app-tile.add", { type: "button", title: "Add a shortcut", onclick: () => this.openPicker() }, [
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
        e.name = next;
        persist();
      }
      name.textContent = e.name;
    });
    tile.append(
      h("button.x", { type: "button", title: "Remove", html: icon("x"), onclick: () => {
        apps = apps.filter((x) => x !== e);
        persist();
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

  // ---- picker ----

  openPicker() {
    this.root.classList.add("picking");
    this.search.value = "";
    setTimeout(() => this.search.focus({ preventScroll: true }), 200);
    if (installed === null) {
      this.list.replaceChildren(emptyState(null, "Loading apps…", "Reading your app menu"));
      if (!this.listing) {
        this.listing = invoke("apps_list")
          .then((r) => (Array.isArray(r) ? r.filter((a) => isRecord(a) && typeof a.target === "string") : []))
          .catch(() => [])
          .then((list) => {
            installed = list;
            if (this.root.classList.contains("picking")) this.renderPicker();
          });
      }
      return;
    }
    this.renderPicker();
  },

  closePicker() {
    if (!this.root || !this.root.classList.contains("picking")) return;
    this.root.classList.remove("picking");
    lookedUp.clear(); // files come and go: asked again next time
    this.render();
  },

  // A typed path or program is offered once the host has found it; the list is drawn again when
  // its answer comes and the text is still the same.
  typedFound(typed) {
    if (!needsLookup(typed)) return true;
    const known = lookedUp.get(typed);
    if (typeof known === "boolean") return known;
    if (!known) {
      const asked = invoke("launch_target_found", { target: typed })
        .then((found) => found === true)
        .catch(() => false)
        .then((found) => {
          lookedUp.set(typed, found);
          if (found && this.root.classList.contains("picking") && typedTarget(this.search.value) === typed) this.renderPicker();
        });
      lookedUp.set(typed, asked);
    }
    return false;
  },

  renderPicker() {
    const q = this.search.value.trim();
    const rows = [];
    const typed = typedTarget(q);
    if (typed && this.typedFound(typed)) rows.push({ label: ["Add “", q, "”"], name: nameFromTarget(typed), target: typed });
    if (installed) {
      const lower = q.toLowerCase();
      const hits = installed.filter((a) => String(a.name ?? "").toLowerCase().includes(lower)).slice(0, MAX_PICKER_APPS);
      for (const a of hits) rows.push({ name: String(a.name ?? ""), target: a.target });
    } else if (!typed) {
      return; // still loading: the loading view stays
    }
    this.observer.disconnect();
    if (!rows.length) {
      this.list.replaceChildren(emptyState("search", "No apps found", ["Try ", h("b", { text: "Browse…" }), ", or type a path, a program or a link."]));
      return;
    }
    this.list.replaceChildren(...rows.map((r) => this.pickRow(r)));
  },

  pickRow(r) {
    const mark = h("span.pick-state");
    const row = h("div.item.pick", { "data-target": r.target }, [
      iconNode({ name: r.name, target: r.target }, true),
      h("span.grow.ellipsis", null, r.label || r.name),
      mark,
    ]);
    const paint = () => {
      const pinned = isPinned(r.target);
      row.classList.toggle("pinned", pinned);
      mark.innerHTML = icon(pinned ? "check" : "plus");
    };
    paint();
    row.addEventListener("click", () => {
      if (isPinned(r.target)) return;
      setIcons.set(r.target, undefined);
      unanswered.delete(r.target);
      addApp({ name: r.name, target: r.target });
      paint();
    });
    row.repaintIcon = () => row.firstChild.replaceWith(iconNode({ name: r.name, target: r.target }, true));
    if (!pickerIcons.has(r.target)) this.observer.observe(row);
    return row;
  },

  queuePickerIcons(entries) {
    for (const en of entries) {
      if (!en.isIntersecting) continue;
      this.observer.unobserve(en.target);
      this.iconQueue.add(en.target.dataset.target);
    }
    if (!this.iconQueue.size) return;
    clearTimeout(this.iconTimer);
    this.iconTimer = setTimeout(() => this.fetchPickerIcons(), ICON_BATCH_DELAY_MS);
  },

  async fetchPickerIcons() {
    const batch = [...this.iconQueue].filter((t) => !pickerIcons.has(t)).slice(0, ICON_BATCH);
    for (const t of batch) this.iconQueue.delete(t);
    for (const t of [...this.iconQueue]) if (pickerIcons.has(t)) this.iconQueue.delete(t);
    if (batch.length) {
      const reply = await loadIcons(batch, 32);
      batch.forEach((t, i) => pickerIcons.set(t, isImageUrl(reply[i]) ? reply[i] : null));
      for (const row of this.list.querySelectorAll(".item.pick")) {
        if (batch.includes(row.dataset.target) && row.repaintIcon) row.repaintIcon();
      }
    }
    if (this.iconQueue.size) this.iconTimer = setTimeout(() => this.fetchPickerIcons(), ICON_BATCH_DELAY_MS);
  },

  async browse() {
    let paths;
    try {
      paths = await invoke("pick_files", { for: "apps" });
    } catch (e) {
      console.error("pick_files", e);
      return;
    }
    const list = Array.isArray(paths) ? paths.filter((p) => typeof p === "string" && p) : [];
    for (const p of list) addApp({ name: nameFromTarget(p), target: p });
    if (list.length) this.closePicker();
  },
};

export default panel;
