// apps-icons: the shortcuts' icons. The host's icons are cached in the shared
// stored object "appIcons", where this module writes only the targets it set
// itself; targets the host gave no usable answer for are asked again next start. The
// picker's small icons live in memory only and are asked in batches as its rows
// come into view. Also the icon node of a shortcut (an image, an emoji, one of
// our drawings or a letter). No bus.
//
// Icons are asked at the device's pixels of the size they are shown at (a
// tile's 42 CSS px, the small ones' 26), never below the 64 and 32 px they
// were always asked at; a stored icon narrower than a larger zoom wants is
// asked again.

import { invoke, isDesktop } from "../bridge.js";
import { load, save } from "../store.js";
import { h, hashColor, isRecord } from "../util.js";
import { icon } from "../icons.js";
import { isImageUrl } from "../appcolors.js";
import { isWebTarget } from "./apps-targets.js";
import { devicePixels } from "../page-zoom.js";

const ICON_BATCH = 16;
const ICON_BATCH_DELAY_MS = 60;
const TILE_CSS = 42;
const SMALL_CSS = 26;
// The largest icon asked: beyond it a stored icon costs more than it shows.
const LARGEST_EDGE = 256;

/** The edge, in image pixels, to ask for an icon shown `css` CSS px wide at `ratio` device pixels
 * per CSS px: never below `least`, nor above LARGEST_EDGE. */
export function iconEdge(css, least, ratio = devicePixels()) {
  const edge = Math.ceil(css * (Number.isFinite(ratio) && ratio > 0 ? ratio : 1) - 1e-9);
  return Math.min(LARGEST_EDGE, Math.max(least, edge));
}

/** The width of a PNG data URL's picture, read from its header; 0 for anything else. */
export function pngWidth(url) {
  const head = "data:image/png;base64,";
  if (typeof url !== "string" || !url.startsWith(head)) return 0;
  let bytes;
  try {
    bytes = atob(url.slice(head.length, head.length + 32));
  } catch {
    return 0;
  }
  if (bytes.length < 24 || bytes.slice(12, 16) !== "IHDR") return 0;
  return ((bytes.charCodeAt(16) << 24) | (bytes.charCodeAt(17) << 16) | (bytes.charCodeAt(18) << 8) | bytes.charCodeAt(19)) >>> 0;
}

/** Whether a stored icon is narrower than `edge` pixels (one of unknown width is not). */
export function tooSmall(url, edge) {
  const width = pngWidth(url);
  return width > 0 && width < edge;
}

/** The edges to ask for the tiles' icons and the small ones' (the picker's, the statistics'). */
export const tileEdge = () => iconEdge(TILE_CSS, 64);
export const smallEdge = () => iconEdge(SMALL_CSS, 32);

function storedIcons() {
  const stored = load("appIcons", {});
  return isRecord(stored) ? stored : {};
}

const startIcons = storedIcons(); // as read at load; targets this module never set keep these
const setIcons = new Map(); // target -> data URL, null ("the host has none"), or undefined (forget)
// Targets the host gave no usable answer for (a failed or short reply, a picture that does not
// load): not asked again in this page life, but never stored, so a later start asks again.
const unanswered = new Set();
const pickerIcons = new Map(); // target -> small icon's data URL or null; memory only

function cachedIcon(target) {
  if (setIcons.has(target)) return setIcons.get(target);
  return Object.hasOwn(startIcons, target) ? startIcons[target] : undefined;
}

const hasIconEntry = (target, edge) =>
  (cachedIcon(target) !== undefined && !tooSmall(cachedIcon(target), edge)) || unanswered.has(target);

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

/** What the host's answer for one icon gives, drawn at `edge`: its picture as a PNG data URL;
 * null where the host says there is none; undefined where it gave nothing usable (no answer in a
 * failed or short reply, another value, a picture that does not load), which is asked again. */
export async function readIconAnswer(answer, edge) {
  if (answer === null) return null;
  return (isImageUrl(answer) && (await compress(answer, edge))) || undefined;
}

/** Asks the host for the icons of the shortcuts that have none cached yet; answers whether it
 * asked (then the tiles want drawing again). */
export async function fetchMissingIcons(list) {
  if (!isDesktop) return false;
  const edge = tileEdge();
  const missing = [...new Set(list.filter((e) => !e.glyph && !hasIconEntry(e.target, edge)).map((e) => e.target))];
  if (!missing.length) return false;
  for (const t of missing) unanswered.add(t); // asked now: not again while this request runs
  const reply = await loadIcons(missing, edge);
  let changed = false;
  for (let i = 0; i < missing.length; i++) {
    const t = missing[i];
    const got = await readIconAnswer(reply[i], edge);
    if (got === undefined) continue;
    unanswered.delete(t);
    setIcons.set(t, got);
    changed = true;
  }
  if (changed) saveIcons();
  return true;
}

/** Forgets what is known of a target's icon, so that adding it as a shortcut asks again. */
export function forgetIcon(target) {
  setIcons.set(target, undefined);
  unanswered.delete(target);
}

/** The icon of a shortcut as a node, at the tile size or small ("sm"). */
export function iconNode(e, small = false) {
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

// ---- the picker's icons, in batches ---------------------------------------------------

const pickerQueue = new Set();
let pickerTimer = 0;

export const hasPickerIcon = (target) => pickerIcons.has(target);

/** Queues targets for their picker icons: asked ICON_BATCH at a time, a moment after the last
 * queueing, so a scroll through the list asks once per batch; `repaint(targets)` follows each
 * answered batch. */
export function queuePickerIcons(targets, repaint) {
  for (const t of targets) pickerQueue.add(t);
  if (!pickerQueue.size) return;
  clearTimeout(pickerTimer);
  pickerTimer = setTimeout(() => fetchPickerIcons(repaint), ICON_BATCH_DELAY_MS);
}

async function fetchPickerIcons(repaint) {
  const batch = [...pickerQueue].filter((t) => !pickerIcons.has(t)).slice(0, ICON_BATCH);
  for (const t of batch) pickerQueue.delete(t);
  for (const t of [...pickerQueue]) if (pickerIcons.has(t)) pickerQueue.delete(t);
  if (batch.length) {
    const reply = await loadIcons(batch, smallEdge());
    batch.forEach((t, i) => pickerIcons.set(t, isImageUrl(reply[i]) ? reply[i] : null));
    repaint(batch);
  }
  if (pickerQueue.size) pickerTimer = setTimeout(() => fetchPickerIcons(repaint), ICON_BATCH_DELAY_MS);
}
