// apps-icons: the shortcuts' icons. The host's icons are cached in the shared
// stored object "appIcons", where this module writes only the targets it set
// itself; targets the host gave no answer for are asked again next start. The
// picker's 32 px icons live in memory only and are asked in batches as its rows
// come into view. Also the icon node of a shortcut (an image, an emoji, one of
// our drawings or a letter). No bus.

import { invoke, isDesktop } from "../bridge.js";
import { load, save } from "../store.js";
import { h, hashColor, isRecord } from "../util.js";
import { icon } from "../icons.js";
import { isImageUrl } from "../appcolors.js";
import { isWebTarget } from "./apps-targets.js";

const ICON_BATCH = 16;
const ICON_BATCH_DELAY_MS = 60;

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

/** Asks the host for the icons of the shortcuts that have none cached yet; answers whether it
 * asked (then the tiles want drawing again). */
export async function fetchMissingIcons(list) {
  if (!isDesktop) return false;
  const missing = [...new Set(list.filter((e) => !e.glyph && !hasIconEntry(e.target)).map((e) => e.target))];
  if (!missing.length) return false;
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
    const reply = await loadIcons(batch, 32);
    batch.forEach((t, i) => pickerIcons.set(t, isImageUrl(reply[i]) ? reply[i] : null));
    repaint(batch);
  }
  if (pickerQueue.size) pickerTimer = setTimeout(() => fetchPickerIcons(repaint), ICON_BATCH_DELAY_MS);
}
