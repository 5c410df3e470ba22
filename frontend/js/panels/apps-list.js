// apps-list: the Quick Launch shortcuts, stored whole under "apps" (the
// built-in ones until the user changes the list), changed only through the
// functions below; and the display name of a running program, which pinning it
// takes as the shortcut's name. No DOM, no bus.

import { load, save } from "../store.js";
import { isRecord } from "../util.js";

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

// Keyed by what the host reports as the app in front: the file name of the window's program
// without its last extension ("soffice" for soffice.bin), as Linux names them.
const PRETTY = new Map([
  ["code", "VS Code"], ["msedge", "Edge"], ["chrome", "Chrome"], ["firefox", "Firefox"], ["firefox-esr", "Firefox"],
  ["soffice", "LibreOffice"], ["teams-for-linux", "Teams"], ["gnome-terminal-server", "Terminal"], ["kgx", "Console"],
  ["nautilus", "Files"], ["gnome-text-editor", "Text Editor"], ["gedit", "Text Editor"],
  ["gnome-system-monitor", "System Monitor"], ["gnome-control-center", "Settings"], ["gnome-calculator", "Calculator"],
  ["obs", "OBS Studio"], ["steamwebhelper", "Steam"], ["spotify", "Spotify"], ["discord", "Discord"],
  ["telegram", "Telegram"], ["telegram-desktop", "Telegram"], ["vlc", "VLC"], ["idea", "IntelliJ IDEA"],
  ["gimp-2", "GIMP"], ["brave", "Brave"], ["opera", "Opera"],
]);

/** A display name for a process base name. */
export function prettyApp(name) {
  const raw = String(name ?? "");
  return PRETTY.get(raw.toLowerCase()) || raw.charAt(0).toUpperCase() + raw.slice(1);
}

// ---- the list -------------------------------------------------------------------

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

function persist() {
  save("apps", apps.map(entryOf));
}

const sameTarget = (a, b) => String(a ?? "").trim().toLowerCase() === String(b ?? "").trim().toLowerCase();
/** Whether a shortcut opens this target (compared trimmed, ignoring case). */
export const isPinned = (target) => apps.some((e) => sameTarget(e.target, target));
const newId = () =>
  "a" + Date.now().toString(36) + Array.from({ length: 3 }, () => Math.floor(Math.random() * 36).toString(36)).join("");

/** The shortcuts in their order; read only (change them through the functions below). */
export const shortcuts = () => apps;

/** The n-th shortcut, counted from 1; undefined when there is none. */
export const shortcutAt = (n) => apps[Number(n) - 1];

/** Adds a shortcut unless one with the same target is pinned; answers whether it was added. */
export function addShortcut({ name, target }) {
  if (isPinned(target)) return false;
  apps.push({ id: newId(), name: String(name ?? ""), target: String(target) });
  persist();
  return true;
}

export function removeShortcut(e) {
  apps = apps.filter((x) => x !== e);
  persist();
}

export function renameShortcut(e, name) {
  e.name = name;
  persist();
}

/** Puts the shortcuts in the order of their ids; any not named keep their order after them. */
export function reorderShortcuts(keys) {
  const byId = new Map(apps.map((e) => [e.id, e]));
  apps = [...keys.map((k) => byId.get(k)).filter(Boolean), ...apps.filter((e) => !keys.includes(e.id))];
  persist();
}
