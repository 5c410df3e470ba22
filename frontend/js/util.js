// util: helpers the views share, with no state of their own beyond caches
// (fmtTime follows the user's clock24 setting): a small DOM builder, escaping,
// en-US number/time/size/date formatting, the local fields of a minute, stable colours from names, the two
// dominant colours of an image, a spring easing curve, debounce and throttle,
// and display names of apps. Emits and hears no bus events.
//
// Outside text (titles, file names, app names, error texts) goes in as text:
// children of `h` and its "text" attribute are text nodes; only our own fixed
// markup may use the "html" attribute, and `esc` guards text put into markup.

import { settings } from "./store.js";

export const LOCALE = "en-US";

// ---- DOM --------------------------------------------------------------------

export function h(selector, attrs, children) {
  const [tag, ...classes] = String(selector).split(".");
  const el = document.createElement(tag || "div");
  if (classes.length) el.className = classes.join(" ");
  for (const [name, value] of Object.entries(attrs || {})) {
    if (value === null || value === undefined || value === false) continue;
    if (name.startsWith("on")) {
      el.addEventListener(name.slice(2), value);
    } else if (name === "html") {
      el.innerHTML = value;
    } else if (name === "text") {
      el.textContent = value;
    } else if (name === "style" && typeof value === "object") {
      for (const [prop, v] of Object.entries(value)) {
        if (prop.startsWith("--")) el.style.setProperty(prop, v);
        else el.style[prop] = v;
      }
    } else {
      el.setAttribute(name, value === true ? "" : value);
    }
  }
  append(el, children);
  return el;
}

function append(el, children) {
  if (children === null || children === undefined || children === false) return;
  if (Array.isArray(children)) {
    for (const child of children) append(el, child);
  } else if (children instanceof Node) {
    el.appendChild(children);
  } else {
    el.appendChild(document.createTextNode(String(children)));
  }
}

export const $ = (selector, root = document) => root.querySelector(selector);
export const $$ = (selector, root = document) => [...root.querySelectorAll(selector)];

const ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function esc(value) {
  return String(value ?? "").replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

/** Whether a parsed JSON value is an object with fields (not null, not an array). */
export const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// ---- numbers and times ----------------------------------------------------------

export const clamp = (v, a, b) => Math.min(b, Math.max(a, v));
export const pad = (n) => String(n).padStart(2, "0");

function clock(secs) {
  const hours = Math.floor(secs / 3600);
  const mins = Math.floor((secs % 3600) / 60);
  return { hours, mins, secs: secs % 60 };
}

export function fmtMs(ms) {
  const total = Math.max(0, Math.floor(ms / 1000) || 0);
  const c = clock(total);
  if (c.hours > 0) return `${c.hours}:${pad(c.mins)}:${pad(c.secs)}`;
  return `${Math.floor(total / 60)}:${pad(c.secs)}`;
}

export function fmtCountdown(ms) {
  const total = Math.max(0, Math.ceil(ms / 1000) || 0);
  const c = clock(total);
  if (c.hours > 0) return `${c.hours}:${pad(c.mins)}:${pad(c.secs)}`;
  return `${pad(c.mins)}:${pad(c.secs)}`;
}

const UNITS = ["B", "KB", "MB", "GB", "TB"];

export function fmtBytes(b) {
  if (b === null || b === undefined) return "–";
  let n = Number(b);
  if (Number.isNaN(n)) return "–";
  let unit = 0;
  while (n >= 1024 && unit < UNITS.length - 1) {
    n /= 1024;
    unit++;
  }
  const text = n >= 100 || unit === 0 ? String(Math.round(n)) : n.toFixed(1);
  return `${text} ${UNITS[unit]}`;
}

export const fmtSpeed = (bps) => fmtBytes(bps) + "/s";

// Setting up a locale formatter costs far more than formatting with one, and
// the resting pill formats the date on every render: one formatter per set of
// options, kept for the page's lifetime (the sets are a handful of literals).
const formatters = new Map();

function formatted(date, options, fallback) {
  if (Number.isNaN(date.getTime())) return fallback.call(date, LOCALE, options); // "Invalid Date"
  const key = JSON.stringify(options);
  let format = formatters.get(key);
  if (!format) formatters.set(key, (format = new Intl.DateTimeFormat(LOCALE, options)));
  return format.format(date);
}

const TIME_OPTIONS = Object.freeze({ hour: "numeric", minute: "2-digit" });
const DATE_FIELDS = ["weekday", "year", "month", "day", "dateStyle", "timeStyle"];

// WebKit sets up its time-zone calendar again on every entry into the page's
// script, and the first local-time read of each entry pays for it; the resting
// pill reads the same minute on every tick and every system sample. Minutes
// begin at the same instant in every time zone in use, so the local fields of
// a minute are read once and hold for all of it.
let minuteFields = { minute: NaN };

/** {year, month (0-11), date, hours, minutes} of the local minute that `t` (ms) falls in. */
export function localMinute(t) {
  const minute = Math.floor(t / 60_000);
  if (minute !== minuteFields.minute) {
    const d = new Date(minute * 60_000);
    minuteFields = {
      minute, year: d.getFullYear(), month: d.getMonth(), date: d.getDate(), hours: d.getHours(), minutes: d.getMinutes(),
    };
  }
  return minuteFields;
}

export function fmtTime(d) {
  const date = d instanceof Date ? d : new Date(d);
  if (settings.clock24) {
    const { hours, minutes } = localMinute(date.getTime());
    return `${pad(hours)}:${pad(minutes)}`;
  }
  return formatted(date, TIME_OPTIONS, Date.prototype.toLocaleTimeString);
}

export function fmtDate(d, options = { weekday: "short", month: "short", day: "numeric" }) {
  const date = d instanceof Date ? d : new Date(d);
  // As toLocaleDateString: options without a date field still show the date.
  const full = DATE_FIELDS.some((f) => options[f] !== undefined) ? options
    : { ...options, year: "numeric", month: "numeric", day: "numeric" };
  return formatted(date, full, Date.prototype.toLocaleDateString);
}

// ---- colours -----------------------------------------------------------------

const HUES = [211, 145, 35, 350, 280, 190, 50, 15];

export function hashColor(name) {
  let x = 0;
  for (const ch of String(name ?? "")) x = (Math.imul(x, 31) + ch.charCodeAt(0)) | 0;
  return `hsl(${HUES[Math.abs(x) % HUES.length]} 75% 52%)`;
}

function loadImage(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("image did not load"));
    img.src = url;
  });
}

// Two colours for tinting from an image (album art): the pixels are bucketed
// by their top three bits per channel and weighted towards saturated, bright
// pixels, so a grey background does not win over the subject.
export async function dominantColors(url) {
  if (!url) return null;
  try {
    const img = await loadImage(url);
    const canvas = document.createElement("canvas");
    canvas.width = 24;
    canvas.height = 24;
    const g = canvas.getContext("2d", { willReadFrequently: true });
    g.drawImage(img, 0, 0, 24, 24);
    const data = g.getImageData(0, 0, 24, 24).data;
    const buckets = new Map(); // bucket -> [r, g, b, weight]
    for (let i = 0; i < data.length; i += 4) {
      const [r, gr, b] = [data[i], data[i + 1], data[i + 2]];
      const max = Math.max(r, gr, b);
      const min = Math.min(r, gr, b);
      const sat = max === 0 ? 0 : (max - min) / max;
      const w = (sat * sat * max) / 255 + 0.01;
      const key = ((r >> 5) << 6) | ((gr >> 5) << 3) | (b >> 5);
      const acc = buckets.get(key) || [0, 0, 0, 0];
      acc[0] += r * w;
      acc[1] += gr * w;
      acc[2] += b * w;
      acc[3] += w;
      buckets.set(key, acc);
    }
    const top = [...buckets.values()].sort((a, b) => b[3] - a[3]).slice(0, 2).map(bucketColor);
    if (!top.length) return null;
    return [top[0], top[1] ?? top[0]];
  } catch {
    return null;
  }
}

function bucketColor([r, g, b, w]) {
  const mean = [r / w, g / w, b / w];
  const scale = 230 / Math.max(1, ...mean);
  const [R, G, B] = mean.map((c) => Math.min(255, Math.round(c * scale)));
  const max = Math.max(1, R, G, B);
  const sat = (max - Math.min(R, G, B)) / max;
  return sat < 0.15 ? "#e5e5ea" : `rgb(${R}, ${G}, ${B})`;
}

// ---- motion ----------------------------------------------------------------

// A damped spring from 0 to 1 as a CSS linear() curve and the time it needs to
// settle within 0.1 %.
export function springEasing({ stiffness = 210, damping = 22, mass = 1 } = {}) {
  const w0 = Math.sqrt(stiffness / mass);
  const zeta = damping / (2 * Math.sqrt(stiffness * mass));
  const wd = w0 * Math.sqrt(Math.max(0, 1 - zeta * zeta));
  const x = (t) =>
    zeta < 1
      ? 1 - Math.exp(-zeta * w0 * t) * (Math.cos(wd * t) + ((zeta * w0) / wd) * Math.sin(wd * t))
      : 1 - Math.exp(-w0 * t) * (1 + w0 * t);

  let last = 0;
  for (let i = 0; i < 300; i++) {
    const t = i / 100; // stepping by index keeps 0.01 steps free of drift
    if (Math.abs(1 - x(t)) > 0.001) last = t;
  }
  const duration = Math.max(0.3, last + 0.02);

  const points = [];
  for (let i = 0; i <= 40; i++) points.push(x((i / 40) * duration).toFixed(4));
  points[40] = "1";
  return { easing: `linear(${points.join(", ")})`, duration };
}

export function debounce(fn, ms) {
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = setTimeout(() => fn(...args), ms);
  };
}

// At most one run per `ms`; the last call of a burst always runs, when the
// period is over. Monotonic time, so a wall-clock change cannot stall it.
export function throttle(fn, ms) {
  let lastRun = -Infinity;
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = null;
    const wait = lastRun + ms - performance.now();
    if (wait <= 0) {
      lastRun = performance.now();
      fn(...args);
      return;
    }
    timer = setTimeout(() => {
      timer = null;
      lastRun = performance.now();
      fn(...args);
    }, wait);
  };
}

export function paintSlider(input) {
  const min = input.min === "" || input.min === undefined ? 0 : Number(input.min);
  const max = input.max === "" || input.max === undefined ? 100 : Number(input.max);
  const share = ((Number(input.value) - min) / (max - min)) * 100;
  setStyleProperty(input, "--p", share + "%");
}

// Writes that leave the page as it was when nothing changed. A timer that
// writes the same text or value again still has the page laid out, painted
// and composited anew: where software composites the frames, a panel open
// on the music tab paid for four such frames a second.
export function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

export function setValue(input, value) {
  const text = String(value);
  if (input.value !== text) input.value = text;
}

export function setStyleProperty(el, name, value) {
  if (el.style.getPropertyValue(name) !== value) el.style.setProperty(name, value);
}

// ---- app names -----------------------------------------------------------------

// Keyed by the file name of the program using the microphone or camera, as
// the host reports it.
export const APP_NAMES = new Map([
  ["gnome-control-center", "Settings"], ["systemsettings", "Settings"],
  ["cheese", "Camera"], ["snapshot", "Camera"], ["guvcview", "Camera"],
  ["gnome-sound-recorder", "Sound Recorder"], ["audacity", "Audacity"],
  ["teams", "Teams"], ["teams-for-linux", "Teams"],
  ["zoom", "Zoom"], ["discord", "Discord"], ["chrome", "Chrome"], ["chromium", "Chromium"],
  ["msedge", "Edge"],
  ["firefox", "Firefox"], ["firefox-esr", "Firefox"], ["brave", "Brave"], ["opera", "Opera"],
  ["obs", "OBS Studio"],
  ["whatsapp", "WhatsApp"], ["whatsapp-for-linux", "WhatsApp"],
  ["telegram", "Telegram"], ["telegram-desktop", "Telegram"], ["signal-desktop", "Signal"],
  ["skypeforlinux", "Skype"], ["slack", "Slack"],
  ["webex", "Webex"], ["ciscocollabhost", "Webex"],
]);

export function friendlyApp(raw) {
  const name = String(raw ?? "").trim();
  const known = APP_NAMES.get(name.toLowerCase());
  if (known) return known;
  const spaced = name.replace(/([a-z])([A-Z])/g, "$1 $2").replace(/_+/g, " ").trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export function friendlyApps(list) {
  return [...new Set((list || []).map(friendlyApp).filter(Boolean))];
}

export function isMeetingApp(name) {
  return /zoom|teams|discord|meet|webex|skype|slack/i.test(String(name ?? ""));
}
