// idle: what the resting pill shows. Draws the idle layer (slots left, centre,
// right and the edge bar) and the peek row, chooses their content from the live
// state and the settings, measures how wide the pill must be for it and tells
// the island through setRestingWidths. Also runs the hourly eyes,
// the mascot's glances and night dimming.
// Everything that comes from outside (media title and artist, app names) is
// put in as text nodes; markup is only our own icons.
// Bus: hears "media", "art", "sys", "timers", "weather", "downloads",
// "settings", "unread", "volume". Emits nothing.
// Runs on the page's single script thread.
//
// The content choice (idleModel, peekParts) and the width formulas
// (idleWidth, peekWidth, structuralChange) are pure functions with explicit
// inputs so they can be checked without a page or fonts.

import { bus, settings, state, featureOn, entryOf } from "./store.js";
import { island, setRestingWidths } from "./island.js";
import { h, fmtTime, fmtDate, fmtSpeed, fmtMs, fmtCountdown, isMeetingApp, localMinute } from "./util.js";
import { icon, batteryIcon, weatherEmoji, weatherLabel } from "./icons.js";
import * as timers from "./services/timers.js";

const UPLOAD_BUSY = 1_000_000; // bytes per second
const CLOCK_FLASH_MS = 4000;
const BLINK_STALE_MS = 10 * 60_000;
const GLANCE_MS = 3200;
const MASCOT_BLINK_MS = 5500;

// ---- running timers -------------------------------------------------------------

const PHASE_LABEL = Object.freeze({ focus: "Focus", long: "Long break", break: "Break" });

// RunningTimer entries in display order: Pomodoro, countdown, stopwatch.
// `t` is the timer service (its records and remaining-time functions).
export function runningTimers(t = timers) {
  const out = [];
  if (t.pomo && t.pomo.running) {
    const rem = t.pomoRemaining();
    const phase = t.pomo.phase;
    out.push({
      kind: "pomo", rem, frac: rem / t.phaseLen(phase),
      color: phase === "focus" ? "var(--red)" : "var(--green)",
      label: entryOf(PHASE_LABEL, phase, "break"), up: false,
    });
  }
  if (t.countdown && t.countdown.running) {
    const rem = t.cdRemaining();
    out.push({
      kind: "cd", rem, frac: rem / Math.max(1, t.countdown.total),
      color: "var(--orange)", label: "Timer", up: false,
    });
  }
  if (t.sw && t.sw.running) {
    out.push({ kind: "sw", rem: t.swElapsed(), frac: null, color: "var(--green)", label: "Stopwatch", up: true });
  }
  return out;
}

export const timerText = (t) => (t.up ? fmtMs(t.rem) : fmtCountdown(t.rem));

// ---- pure content model -------------------------------------------------------------

// Compact battery: {percent, charging, low} or null when it is not shown.
export function compactBattery(battery, showWhen, forced) {
  if (!battery || !battery.has) return null;
  const low = battery.percent <= 20 && !battery.charging;
  const shown = forced || showWhen === "always" || (showWhen === "low" && (low || battery.charging));
  return shown ? { percent: battery.percent, charging: !!battery.charging, low } : null;
}

export const unreadText = (n) => (n > 9 ? "9+" : String(n));

// The name shown for a meeting: the first meeting app among the microphone
// users then the camera users (duplicates removed), else the first user.
export function meetingLabel(mic, cam) {
  const users = [...new Set([...(mic || []), ...(cam || [])])];
  if (!users.length) return null;
  const name = users.find((u) => isMeetingApp(u)) ?? users[0];
  return { name, more: users.length - 1 };
}

// The idle layer's content. `inp`: sys, media, art, micMuted, downloads (items),
// unread, weather, timers (runningTimers()), uploadStreak, now (Date),
// clockFlash (the clock is inside its 4 s after a minute change), and the
// settings object `s`. Returns {left, center, right, bar, wide}; parts are
// plain records {kind, ...} that the renderer draws.
export function idleModel(inp) {
  const s = inp.s;
  const sys = inp.sys || {};
  const mic = sys.mic || [];
  const cam = sys.cam || [];
  const media = inp.media || {};
  const meeting = !!s.meetingMode && (mic.length > 0 || cam.length > 0);
  const playing = !!(media.has && media.playing);
  const timers = inp.timers || [];
  const left = [];
  const right = [];
  let bar = null;

  if (meeting) {
    if (media.has) left.push({ kind: "art", url: inp.art, dim: !playing });
    if (mic.length) left.push({ kind: "mic", muted: !!inp.micMuted });
    if (cam.length) left.push({ kind: "cam" });
  } else if (playing) {
    left.push({ kind: "art", url: inp.art, dim: false });
  }

  if (timers.length) {
    const [first, ...rest] = timers;
    if (!left.length) {
      left.push({ kind: "timer-icon", timer: first });
      right.push({ kind: "timer-time", timer: first, text: timerText(first) });
    } else {
      right.push({ kind: "timer-chip", timer: first, text: timerText(first) });
    }
    for (const t of rest) right.push({ kind: "timer-chip", timer: t, text: timerText(t) });
    const down = timers.find((t) => !t.up);
    if (down) bar = { value: 1 - down.frac, color: down.color };
  } else if (meeting) {
    const m = meetingLabel(mic, cam);
    right.push({ kind: "meeting-app", name: m.name, more: m.more });
  } else if (playing) {
    right.push({ kind: "eq", playing: true });
  }

  if (!left.length && !right.length) {
    const items = (inp.downloads || []).filter(Boolean);
    if (s.downloadActivity && items.length) {
      const speed = items.reduce((sum, d) => sum + (Number(d.speed) || 0), 0);
      left.push({ kind: "download" });
      right.push({ kind: "speed", text: fmtSpeed(speed), color: "var(--blue)" });
      bar = { indeterminate: true, color: "var(--blue)" };
    } else if (s.downloadActivity && inp.uploadStreak >= 3) {
      left.push({ kind: "upload" });
      right.push({ kind: "speed", text: fmtSpeed(sys.net_tx), color: "var(--teal)" });
    } else if (s.workMode && sys.app) {
      left.push({ kind: "app", name: String(sys.app) });
    }
  }

  const center = !left.length && !right.length ? centerWidget(inp) : null;

  const batt = compactBattery(sys.battery, s.showBatteryWhen, false);
  if (batt) right.push({ kind: "battery", ...batt });
  if (inp.unread > 0) right.push({ kind: "badge", text: unreadText(inp.unread) });
  if (s.statusDot) right.push({ kind: "dot", ...statusDot(sys) });

  return { left, center, right, bar, wide: left.length > 0 };
}

function centerWidget(inp) {
  const s = inp.s;
  if (s.mascot) return { kind: "eyes" };
  const clock = () => (s.clockOnMinute && !inp.clockFlash ? null : { kind: "clock", text: fmtTime(inp.now) });
  switch (s.idleWidget) {
    case "clock":
      return clock();
    case "date":
      return { kind: "date", text: fmtDate(inp.now) };
    case "weather": {
      const w = inp.weather;
      if (!w) return { kind: "weather", text: "–°", faint: true };
      return { kind: "weather", text: `${weatherEmoji(w.code, w.isDay)} ${Math.round(w.temp)}°`, faint: false };
    }
    case "battery": {
      const b = compactBattery((inp.sys || {}).battery, s.showBatteryWhen, true);
      return b ? { kind: "battery", ...b } : clock();
    }
    default:
      return null;
  }
}

export function statusDot(sys) {
  const inUse = (sys.mic || []).length > 0 || (sys.cam || []).length > 0;
  if (inUse) return { color: "var(--red)", pulse: true };
  const b = sys.battery;
  if (b && b.has && b.percent <= 20 && !b.charging) return { color: "var(--orange)", pulse: false };
  return { color: "var(--green)", pulse: false };
}

// Width the idle content needs: pad is the side space (12, 14 floating), L, C
// and R the rendered widths of the three slots (0 when empty).
export function idleWidth({ pad, L, C, R, hasLeft, hasCenter, hasRight, wide }) {
  let need;
  if (hasCenter) need = 2 * pad + C + 16 + 2 * Math.max(L, R);
  else if (hasLeft && hasRight) need = 2 * pad + L + R + 28;
  else need = 2 * pad + L + R + 8;
  return Math.min(600, Math.ceil(Math.max(wide ? 300 : 0, need)));
}

export function peekWidth(rowW) {
  return Math.min(600, Math.max(300, Math.ceil(rowW + 8)));
}

// A change of the peek row is structural (worth a new measurement) when it is
// more than a change of digits, so a ticking clock never re-measures.
export function structuralChange(oldHtml, newHtml) {
  const strip = (t) => String(t ?? "").replace(/[0-9]/g, "");
  return strip(oldHtml) !== strip(newHtml);
}

// Peek row parts: one per running timer, the media, or the date line.
export function peekParts(inp) {
  const parts = [];
  const timers = inp.timers || [];
  for (const t of timers) parts.push({ kind: "timer", timer: t, text: timerText(t) });
  const media = inp.media || {};
  if (media.has) {
    parts.push({
      kind: "media", url: inp.art, title: media.title || "",
      titleMax: timers.length ? 130 : 190,
      artist: timers.length ? null : media.artist || "",
      playing: !!media.playing,
    });
  }
  if (!parts.length) {
    parts.push({ kind: "date", text: fmtDate(inp.now, { weekday: "long", month: "short", day: "numeric" }) });
    parts.push({ kind: "time", text: fmtTime(inp.now) });
    const w = inp.weather;
    if (w) parts.push({ kind: "weather", text: `${weatherEmoji(w.code, w.isDay)} ${Math.round(w.temp)}° ${weatherLabel(w.code)}` });
    const b = (inp.sys || {}).battery;
    if (b && b.has) parts.push({ kind: "battery", percent: b.percent, charging: !!b.charging });
  }
  return parts;
}

// Night between from and to (minutes of the day); a span over midnight wraps.
export function isNight(minute, from, to) {
  if (!Number.isFinite(from) || !Number.isFinite(to) || from === to) return false;
  return from <= to ? minute >= from && minute < to : minute >= from || minute < to;
}

export function parseHM(text) {
  const m = /^(\d{1,2}):(\d{1,2})$/.exec(String(text ?? "").trim());
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
}

// ---- drawing ------------------------------------------------------------------------

const iconEl = (name, cls = "ic") => h("span." + cls, { html: icon(name) });

function arc(frac, size, color) {
  // Progress circle drawn from the top; a 3 px stroke.
  const r = (size - 3) / 2;
  const c = 2 * Math.PI * r;
  const f = Math.min(1, Math.max(0, Number(frac) || 0));
  const svg = `<svg viewBox="0 0 ${size} ${size}" width="${size}" height="${size}">` +
    `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" class="arc-track"/>` +
    `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" class="arc-fill" stroke="${color}" ` +
    `stroke-dasharray="${c.toFixed(2)}" stroke-dashoffset="${(c * (1 - f)).toFixed(2)}" ` +
    `transform="rotate(-90 ${size / 2} ${size / 2})"/></svg>`;
  return h("span.arc", { html: svg });
}

function art(url, dim) {
  const box = h("span.art" + (dim ? ".dim" : ""));
  if (typeof url === "string" && url) box.append(h("img", { src: url, alt: "" }));
  return box;
}

function eq(playing) {
  return h("span.eq" + (playing ? "" : ".paused"), {}, [h("i"), h("i"), h("i"), h("i")]);
}

function batteryEl(b) {
  const cls = "span.batt.tnum" + (b.low ? ".low" : "") + (b.charging ? ".charging" : "");
  return h(cls, {}, [h("span", { text: `${b.percent}% ` }), h("span.batt-ic", { html: batteryIcon(b.percent, b.charging, 22) })]);
}

function timerGlyph(t, size) {
  return t.up ? h("span.ic", { html: icon("stopwatch"), style: { color: t.color } }) : arc(t.frac, size, t.color);
}

function drawPart(p) {
  switch (p.kind) {
    case "art": return art(p.url, p.dim);
    case "mic": return h("span.ic.red", { html: icon(p.muted ? "micOff" : "mic") });
    case "cam": return h("span.ic.red", { html: icon("cam") });
    case "timer-icon": return timerGlyph(p.timer, 18);
    case "timer-time": return h("span.ttime.tnum", { text: p.text, style: { color: p.timer.color } });
    case "timer-chip":
      return h("span.chip.tnum", { style: { color: p.timer.color } }, [timerGlyph(p.timer, 14), h("span", { text: p.text })]);
    case "meeting-app":
      return h("span.meet", {}, [h("span.ellipsis", { text: p.name }), p.more > 0 ? h("span.more", { text: `+${p.more}` }) : null]);
    case "eq": return eq(p.playing);
    case "download": return h("span.ic", { html: icon("download"), style: { color: "var(--blue)" } });
    case "upload": return h("span.ic", { html: icon("upload"), style: { color: "var(--teal)" } });
    case "speed": return h("span.speed.tnum", { text: p.text, style: { color: p.color } });
    case "app": return h("span.app.muted.ellipsis", { text: p.name });
    case "battery": return batteryEl(p);
    case "badge": return h("span.badge.tnum", { text: p.text });
    case "dot": return h("span.dot" + (p.pulse ? ".pulse" : ""), { style: { "--dot": p.color } });
    case "eyes": return h("span.eyes", {}, [h("i"), h("i")]);
    case "clock": return h("span.clock.tnum", { text: p.text });
    case "date": return h("span.date", { text: p.text });
    case "weather": return h("span.weather.tnum" + (p.faint ? ".faint" : ""), { text: p.text });
    default: return null;
  }
}

function drawPeekPart(p) {
  switch (p.kind) {
    case "timer":
      return h("span.pk-timer.tnum", { style: { color: p.timer.color } }, [
        h("span.ic", { html: icon(p.timer.up ? "stopwatch" : "timer") }),
        h("b", { text: p.timer.label }),
        h("span", { text: p.text }),
      ]);
    case "media":
      return h("span.pk-media", {}, [
        art(p.url, false),
        h("b.ellipsis", { text: p.title, style: { maxWidth: p.titleMax + "px" } }),
        p.artist != null ? h("span.sep") : null,
        p.artist != null ? h("span.muted.ellipsis.artist", { text: p.artist }) : null,
        eq(p.playing),
      ]);
    case "date": return h("b", { text: p.text });
    case "time": return h("span.tnum", { text: p.text });
    case "weather": return h("span", { text: p.text });
    case "battery":
      return h("span.batt.tnum", {}, [
        h("span", { text: `${p.percent}%` }),
        h("span.batt-ic", { html: batteryIcon(p.percent, p.charging, 22) }),
      ]);
    default: return null;
  }
}

// ---- page state -----------------------------------------------------------------------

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
const blink = { lastHour: -1, wantedAt: 0, playing: false };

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
  islandEl()?.style.setProperty("--peek-w", w + "px");
}

// ---- hourly eyes, night, mascot ----------------------------------------------------

function canBlink() {
  return featureOn("hourlyBlink") && island.mode === "idle" && !island.hidden && !island.tucked &&
    !state.paused && !settings.reduceMotion && !blink.playing;
}

export function playHourlyBlink() {
  if (blink.playing) return false;
  const layer = document.querySelector("#island .layer.idle");
  if (!layer) return false;
  blink.playing = true;
  const eyes = h("div.hour-eyes", {}, [h("i"), h("i")]);
  layer.append(eyes);
  layer.classList.add("blinking");
  setTimeout(() => {
    layer.classList.remove("blinking");
    eyes.classList.add("out");
  }, 3300);
  setTimeout(() => {
    eyes.remove();
    blink.playing = false;
  }, 3800);
  return true;
}

export function hourlyCheck(now = new Date()) {
  const { hours: hour, minutes } = localMinute(now.getTime());
  if (blink.lastHour < 0) blink.lastHour = hour;
  if (minutes === 0 && hour !== blink.lastHour) {
    blink.lastHour = hour;
    blink.wantedAt = now.getTime();
  }
  if (!blink.wantedAt) return false;
  // A blink that waited out a long stretch of panel use is no longer news.
  if (now.getTime() - blink.wantedAt > BLINK_STALE_MS) {
    blink.wantedAt = 0;
    return false;
  }
  if (!canBlink()) return false;
  blink.wantedAt = 0;
  return playHourlyBlink();
}

export function applyNight(now = new Date()) {
  const el = islandEl();
  if (!el) return;
  const night = !!settings.nightMode &&
    isNight(now.getHours() * 60 + now.getMinutes(), parseHM(settings.nightFrom), parseHM(settings.nightTo));
  el.classList.toggle("night", night);
}

function glance() {
  if (!settings.mascot) return;
  const eyes = document.querySelector("#island .slot.center .eyes");
  if (!eyes) return;
  eyes.classList.remove("look-l", "look-r");
  const r = Math.random();
  if (r < 0.25) eyes.classList.add("look-l");
  else if (r < 0.5) eyes.classList.add("look-r");
}

// One blink of the mascot's eyes. A short animation per blink, not an endless
// one: that would keep the page repainting at frame rate while it rests.
function mascotBlink() {
  if (!settings.mascot) return;
  const eyes = document.querySelector("#island .slot.center .eyes");
  if (!eyes || eyes.classList.contains("blink")) return;
  eyes.addEventListener("animationend", () => eyes.classList.remove("blink"), { once: true });
  eyes.classList.add("blink");
}

// The glances and blinks run only while the mascot is on: with it off they
// would wake the page twice every few seconds to do nothing.
const mascotTimers = [];

function syncMascotTimers() {
  if (settings.mascot && !mascotTimers.length) {
    mascotTimers.push(setInterval(glance, GLANCE_MS), setInterval(mascotBlink, MASCOT_BLINK_MS));
  } else if (!settings.mascot && mascotTimers.length) {
    mascotTimers.splice(0).forEach(clearInterval);
  }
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
  if (document.fonts && document.fonts.ready) {
    document.fonts.ready.then(() => {
      measuredFontKey = null;
      lastFontKey = null;
      renderIdle();
    });
  }
}
