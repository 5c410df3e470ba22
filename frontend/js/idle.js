// idle: what the resting pill shows, on the page. Draws the idle layer (slots
// left, centre, right and the edge bar) and the peek row from idle-model.js's
// records, measures how wide the pill must be for them and tells the island
// through setRestingWidths; a slot is drawn again only when its parts change.
// Its one-second tick also drives idle-eyes.js (hourly eyes, night, mascot).
// Bus: hears "media", "art", "sys", "timers", "weather", "downloads",
// "settings", "unread", "volume". Emits nothing. Measures again once the
// fonts have loaded and after each change of the page's zoom.
// Runs on the page's single script thread.

import { bus, settings, state } from "./store.js";
import { setRestingWidths } from "./island.js";
import { h } from "./util.js";
import { runningTimers, idleModel, idleWidth, peekWidth, structuralChange, peekParts } from "./idle-model.js";
import { drawPart, drawPeekPart } from "./idle-draw.js";
import { hourlyCheck, applyNight, syncMascotTimers } from "./idle-eyes.js";
import { onZoomLanded } from "./page-zoom.js";

const UPLOAD_BUSY = 1_000_000; // bytes per second
const CLOCK_FLASH_MS = 4000;

const lastSlot = { left: null, center: null, right: null };
// The parts each slot and the peek row were last drawn from. The idle pill
// renders on every tick and every system sample; drawing is skipped while the
// parts stay the same, so a resting pill builds no elements it would throw away.
const lastSlotParts = { left: null, center: null, right: null };
let lastPeekParts = null;
let lastPeekHtml = null;
let lastFontKey = null;
let measuredFontKey = null;
let clockFlashUntil = 0;
let uploadStreak = 0;
let lastMinute = -1;

const islandEl = () => document.getElementById("island");
const fontKey = () => `${settings.font}|${settings.fontCustom}|${settings.style}`;

function modelInput(now) {
  return {
    sys: state.sys,
    media: state.media,
    art: state.art,
    micMuted: state.volume && state.volume.mic_muted,
    downloads: state.downloads && state.downloads.items,
    unread: state.unread,
    weather: state.weather,
    timers: runningTimers(),
    uploadStreak,
    now,
    clockFlash: now.getTime() < clockFlashUntil,
    s: settings,
  };
}

function fillSlot(parts) {
  const row = h("span.row");
  for (const p of parts) {
    const el = drawPart(p);
    if (el) row.append(el);
  }
  const html = parts.length ? row.outerHTML : "";
  return { row: parts.length ? row : null, html };
}

function measure(slot) {
  const row = slot && slot.firstElementChild;
  return row ? row.offsetWidth : 0;
}

export function renderIdle() {
  const el = islandEl();
  const layer = el && el.querySelector(".layer.idle");
  if (!layer) return;
  const now = new Date();
  const sys = state.sys || {};
  uploadStreak = Number(sys.net_tx) > UPLOAD_BUSY ? uploadStreak + 1 : 0;
  const model = idleModel(modelInput(now));

  let changed = false;
  const parts = { left: model.left, center: model.center ? [model.center] : [], right: model.right };
  for (const name of ["left", "center", "right"]) {
    const slot = layer.querySelector(".slot." + name);
    if (!slot) continue;
    const drawn = JSON.stringify(parts[name]);
    if (drawn === lastSlotParts[name]) continue;
    lastSlotParts[name] = drawn;
    const { row, html } = fillSlot(parts[name]);
    if (html === lastSlot[name]) continue;
    lastSlot[name] = html;
    slot.replaceChildren(...(row ? [row] : []));
    changed = true;
  }
  layer.classList.toggle("has-center", parts.center.length > 0);
  drawEdgeBar(layer.querySelector(".edge-bar"), model.bar);

  const key = fontKey();
  if (changed || key !== measuredFontKey) {
    measuredFontKey = key;
    const [L, C, R] = ["left", "center", "right"].map((n) => measure(layer.querySelector(".slot." + n)));
    const w = idleWidth({
      pad: settings.style === "floating" ? 14 : 12, L, C, R,
      hasLeft: parts.left.length > 0, hasCenter: parts.center.length > 0,
      hasRight: parts.right.length > 0, wide: model.wide,
    });
    setRestingWidths({ idleW: w });
  }
  renderPeek(now);
}

function drawEdgeBar(barEl, bar) {
  if (!barEl) return;
  barEl.classList.toggle("on", !!bar);
  barEl.classList.toggle("indeterminate", !!(bar && bar.indeterminate));
  if (!bar) return;
  barEl.style.setProperty("--bar", bar.color);
  const fill = barEl.firstElementChild;
  if (fill) fill.style.width = bar.indeterminate ? "" : Math.round(Math.min(1, Math.max(0, bar.value)) * 100) + "%";
}

function renderPeek(now) {
  const row = document.querySelector("#island .peek-row");
  if (!row) return;
  const parts = peekParts(modelInput(now));
  const key = fontKey();
  const drawn = JSON.stringify(parts);
  if (drawn === lastPeekParts && key === lastFontKey) return;
  lastPeekParts = drawn;
  const frag = h("div");
  parts.forEach((p, i) => {
    if (i > 0) frag.append(h("span.sep"));
    const el = drawPeekPart(p);
    if (el) frag.append(el);
  });
  const html = frag.innerHTML;
  if (html === lastPeekHtml && key === lastFontKey) return;
  const structural = lastPeekHtml === null || key !== lastFontKey || structuralChange(lastPeekHtml, html);
  lastPeekHtml = html;
  lastFontKey = key;
  row.replaceChildren(...frag.childNodes);
  if (!structural) return;
  const w = peekWidth(row.offsetWidth);
  if (!setRestingWidths({ peekW: w })) return;
  row.closest(".layer.peek").style.setProperty("--peek-w", w + "px");
}

function tick() {
  const now = new Date();
  const minute = Math.floor(now.getTime() / 60_000);
  if (lastMinute >= 0 && minute !== lastMinute) {
    if (settings.clockOnMinute) clockFlashUntil = now.getTime() + CLOCK_FLASH_MS;
    applyNight(now);
  }
  lastMinute = minute;
  renderIdle();
  hourlyCheck(now);
}

// Text is measured only when what it shows changes, so a width taken with other
// fonts or at another zoom would stay until then: forget the keys and measure now.
function measureAfresh() {
  measuredFontKey = null;
  lastFontKey = null;
  renderIdle();
}

let initialised = false;

export function initIdle() {
  if (initialised) return;
  initialised = true;
  renderIdle();
  applyNight();
  hourlyCheck();
  setInterval(tick, 1000);
  syncMascotTimers();
  for (const name of ["media", "art", "sys", "timers", "weather", "downloads", "unread", "volume"]) {
    bus.on(name, () => renderIdle());
  }
  bus.on("settings", ({ key } = {}) => {
    if (key === "nightMode" || key === "nightFrom" || key === "nightTo") applyNight();
    if (key === "mascot") syncMascotTimers();
    renderIdle();
  });
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(measureAfresh);
  onZoomLanded(measureAfresh);
}
