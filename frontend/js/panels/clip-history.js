// clip-history: the rules of the clipboard history list, without a page: where a new text or
// image entry goes, what is dropped at the limits, which entries a search and a kind show, the
// one-line form of a text and the file name an image is saved under. Pure functions over plain
// entries ({type: "text", text, at} or {type: "image", id, thumb, w, h, at}); they return new lists.

import { pad } from "../util.js";

export const MAX = 40;
export const MAX_IMAGES = 8;
const TEXT_CHARS = 160;

/** The list with `text` at the front as a new entry, its older copies gone, cut to MAX. */
export function withText(clips, text, at) {
  const rest = clips.filter((c) => !(c.type === "text" && c.text === text));
  return [{ type: "text", text, at, fresh: true }, ...rest].slice(0, MAX);
}

/** The list with an image entry already in it moved to the front at time `at`, or null when no
 *  entry has that id. */
export function withImageAgain(clips, id, at) {
  const known = clips.find((c) => c.type === "image" && c.id === id);
  if (!known) return null;
  known.at = at;
  return [known, ...clips.filter((c) => c !== known)];
}

/** The list with a new image entry at the front; past the first MAX_IMAGES images and the first
 *  MAX entries, the oldest go. */
export function withImage(clips, entry) {
  let images = 0;
  const kept = [entry, ...clips.filter((c) => !(c.type === "image" && c.id === entry.id))].filter(
    (c) => c.type !== "image" || ++images <= MAX_IMAGES,
  );
  return kept.slice(0, MAX);
}

/** Whether an entry shows for the chosen kind ("all", "text", "image") and search text. */
export function matches(entry, kind, search) {
  if (kind !== "all" && kind !== entry.type) return false;
  const q = String(search ?? "").toLowerCase();
  if (!q) return true;
  const hay = entry.type === "text" ? String(entry.text).toLowerCase() : "image screenshot";
  return hay.includes(q);
}

/** A text on one line: trimmed, each run of white space one blank, at most 160 characters. */
export function oneLine(text) {
  return Array.from(String(text ?? "").trim().replace(/\s+/g, " ")).slice(0, TEXT_CHARS).join("");
}

/** "Clipboard 2024-05-01 12.30.45" for a copy made at `at` (local time). */
export function saveName(at) {
  const d = new Date(at);
  const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  return `Clipboard ${day} ${pad(d.getHours())}.${pad(d.getMinutes())}.${pad(d.getSeconds())}`;
}

/** The last component of a path written with either separator. */
export function baseName(path) {
  const s = String(path ?? "");
  return s.slice(Math.max(s.lastIndexOf("\\"), s.lastIndexOf("/")) + 1);
}
