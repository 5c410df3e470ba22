// appcolors: a colour per app (its brand colour for well-known apps, else a
// stable colour from its name) and the logos that notifications bring along,
// remembered per app so later notifications and the notifications panel can
// show them. Emits "app-icons" with the app key after a logo changes; hears
// nothing.
//
// The logos live in the stored object "appIcons", shared with the apps panel's
// icon cache (keyed by app target): every write reads what is stored at that
// moment and changes only this module's own keys, so the other writer's
// entries survive.

import { bus, load, save } from "./store.js";
import { hashColor } from "./util.js";
import { devicePixels } from "./page-zoom.js";

// Tested in order: the first key contained in the name wins ("outlook" before "mail").
export const KNOWN = Object.freeze([
  ["whatsapp", "#25d366"], ["telegram", "#229ed9"], ["outlook", "#0078d4"],
  ["gmail", "#ea4335"], ["mail", "#0a84ff"], ["discord", "#5865f2"],
  ["slack", "#4a154b"], ["teams", "#5b5fc7"], ["zoom", "#2d8cff"],
  ["instagram", "#e1306c"], ["messenger", "#0084ff"], ["line", "#06c755"],
  ["spotify", "#1db954"],
]);

const MAX_LOGOS = 40;
// A logo is shown at most 30 CSS px wide (a card's); kept at the device's pixels of that, and
// never below 64 px nor above 256.
const LOGO_CSS = 30;
const logoEdge = () => Math.min(256, Math.max(64, Math.ceil(LOGO_CSS * devicePixels() - 1e-9)));

export function appColor(name = "") {
  const lower = String(name ?? "").toLowerCase();
  const hit = KNOWN.find(([key]) => lower.includes(key));
  return hit ? hit[1] : hashColor(name);
}

const IMAGE_URL = /^data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=]+$/;

export function isImageUrl(value) {
  return typeof value === "string" && value.length < 600000 && IMAGE_URL.test(value);
}

function storedIcons() {
  const stored = load("appIcons", {});
  const isRecord = stored !== null && typeof stored === "object" && !Array.isArray(stored);
  return new Map(isRecord ? Object.entries(stored) : []);
}

// Oldest first; read once per page load.
const logos = storedIcons();

const appKey = (name) => String(name ?? "").trim().toLowerCase();

export function appIcon(name) {
  const url = logos.get(appKey(name));
  return typeof url === "string" ? url : "";
}

function loadImage(url) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

// At most logoEdge() px on the longer side (64 at 96 dpi), never enlarged; the
// shrunk copy is kept only when it is the shorter text. Null when the image
// does not load.
async function shrink(url) {
  const img = await loadImage(url);
  if (!img) return null;
  try {
    const edge = logoEdge();
    const w = img.naturalWidth || edge;
    const h = img.naturalHeight || edge;
    const scale = Math.min(1, edge / Math.max(w, h));
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(1, Math.round(w * scale));
    canvas.height = Math.max(1, Math.round(h * scale));
    canvas.getContext("2d").drawImage(img, 0, 0, canvas.width, canvas.height);
    const small = canvas.toDataURL("image/png");
    return small.length < url.length ? small : url;
  } catch {
    return url;
  }
}

export async function rememberIcon(name, url) {
  const key = appKey(name);
  if (!key || !isImageUrl(url)) return;
  const logo = await shrink(url);
  if (!logo || logos.get(key) === logo) return;

  logos.delete(key);
  logos.set(key, logo);
  const dropped = [];
  while (logos.size > MAX_LOGOS) {
    const oldest = logos.keys().next().value;
    logos.delete(oldest);
    dropped.push(oldest);
  }

  const stored = storedIcons();
  for (const k of dropped) stored.delete(k);
  stored.delete(key);
  stored.set(key, logo);
  save("appIcons", Object.fromEntries(stored));
  bus.emit("app-icons", key);
}
