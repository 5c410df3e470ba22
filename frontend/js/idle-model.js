// idle-model: what the resting pill shows, as plain records: the running
// timers in display order, the idle layer's parts (left, centre, right, edge
// bar), the peek row's parts, the widths they need and the night span. Pure
// functions with explicit inputs (widths are given, never measured; the timer
// service is read only when none is passed), so they can be checked without a
// page or fonts. idle.js puts them on the page; idle-draw.js builds their nodes.

import { entryOf } from "./store.js";
import { fmtTime, fmtDate, fmtSpeed, fmtMs, fmtCountdown, isMeetingApp } from "./util.js";
import { weatherEmoji, weatherLabel } from "./icons.js";
import * as timers from "./services/timers.js";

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
