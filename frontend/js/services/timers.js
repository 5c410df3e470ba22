// services/timers: the countdown, the Pomodoro cycle and the stopwatch of the whole front end.
// A running timer is kept as its end (or start) time, never as a ticking counter, so the three
// records survive reloads and restarts: they are stored whole after every change and read back
// at load. A poller notices a countdown or phase that has run out (also one that ran out while
// the program was closed) and announces it; it runs only while one of them runs.
// Emits on the bus: "timers" after every change, "timer-done" {kind, ...} when one ends.
// Hears nothing. Runs on the page's script thread only.

import { bus, settings, load, save } from "../store.js";

const POLL_MS = 250;
const LONG_BREAK_EVERY = 4;

function record(key, initial) {
  const stored = load(key, null);
  // Taken as stored, not merged with the defaults: a record missing a field keeps what it has.
  return stored !== null && typeof stored === "object" && !Array.isArray(stored) ? stored : initial;
}

export function phaseLen(phase) {
  const min = phase === "focus" ? settings.focusMin : phase === "long" ? settings.longMin : settings.breakMin;
  return (Number(min) || 0) * 60000;
}

export function phaseLabel(phase) {
  return phase === "focus" ? "Focus" : phase === "long" ? "Long break" : "Break";
}

const lastCountdownMs = () => (Number(settings.lastCountdown) || 0) * 1000;

export const countdown = record("countdown", { total: lastCountdownMs(), remaining: lastCountdownMs(), endAt: 0, running: false });
export const pomo = record("pomo", { phase: "focus", remaining: phaseLen("focus"), endAt: 0, running: false, done: 0 });
export const sw = record("stopwatch", { startAt: 0, acc: 0, running: false, laps: [] });

function changed() {
  save("countdown", countdown);
  save("pomo", pomo);
  save("stopwatch", sw);
  syncPoller();
  bus.emit("timers");
}

// ---- countdown -------------------------------------------------------------------

export function cdRemaining() {
  return countdown.running ? Math.max(0, countdown.endAt - Date.now()) : countdown.remaining;
}

// A countdown's total never drops to 0: the progress circle divides by it.
const MIN_TOTAL = 1000;

export function cdSet(ms) {
  const total = Math.max(MIN_TOTAL, Number(ms) || 0);
  Object.assign(countdown, { total, remaining: total, endAt: 0, running: false });
  changed();
}

export function cdAdd(ms) {
  const now = Date.now();
  if (countdown.running) {
    countdown.endAt = Math.max(now, countdown.endAt + ms);
    countdown.total = Math.max(countdown.total + ms, countdown.endAt - now, MIN_TOTAL);
  } else {
    countdown.remaining = Math.max(0, countdown.remaining + ms);
    countdown.total = Math.max(countdown.remaining, MIN_TOTAL);
  }
  changed();
}

export function cdToggle() {
  if (countdown.running) {
    countdown.remaining = cdRemaining();
    countdown.running = false;
  } else {
    if (countdown.remaining <= 0) countdown.remaining = countdown.total;
    countdown.endAt = Date.now() + countdown.remaining;
    countdown.running = true;
  }
  changed();
}

export function cdReset() {
  countdown.remaining = countdown.total;
  countdown.running = false;
  changed();
}

// ---- Pomodoro ----------------------------------------------------------------------

export function pomoRemaining() {
  return pomo.running ? Math.max(0, pomo.endAt - Date.now()) : pomo.remaining;
}

export function pomoToggle() {
  if (pomo.running) {
    pomo.remaining = pomoRemaining();
    pomo.running = false;
  } else {
    if (pomo.remaining <= 0) pomo.remaining = phaseLen(pomo.phase);
    pomo.endAt = Date.now() + pomo.remaining;
    pomo.running = true;
  }
  changed();
}

// A skipped focus phase counts nothing and always leads to a short break.
export function pomoNext(completed = false) {
  if (pomo.phase === "focus") {
    if (completed) pomo.done = (Number(pomo.done) || 0) + 1;
    pomo.phase = completed && pomo.done % LONG_BREAK_EVERY === 0 ? "long" : "break";
  } else {
    pomo.phase = "focus";
  }
  pomo.remaining = phaseLen(pomo.phase);
  if (pomo.running) pomo.endAt = Date.now() + pomo.remaining;
  changed();
}

export function pomoReset() {
  Object.assign(pomo, { phase: "focus", remaining: phaseLen("focus"), running: false, done: 0 });
  changed();
}

// A changed length reaches a stopped phase at once; a running one finishes at its old length.
export function pomoRefreshLength() {
  if (!pomo.running) pomo.remaining = phaseLen(pomo.phase);
  changed();
}

// ---- stopwatch -----------------------------------------------------------------------

export function swElapsed() {
  return sw.acc + (sw.running ? Date.now() - sw.startAt : 0);
}

export function swToggle() {
  if (sw.running) {
    sw.acc = swElapsed();
    sw.running = false;
  } else {
    sw.startAt = Date.now();
    sw.running = true;
  }
  changed();
}

export function swLap() {
  const t = swElapsed();
  if (t === 0) return;
  if (!Array.isArray(sw.laps)) sw.laps = [];
  const newest = sw.laps[0];
  sw.laps.unshift({ t, d: t - (newest ? newest.t : 0) });
  changed();
}

export function swReset() {
  Object.assign(sw, { startAt: 0, acc: 0, running: false, laps: [] });
  changed();
}

// ---- completion poller ------------------------------------------------------------------

/** One poll: announces a countdown or Pomodoro phase that has run out. */
export function timersPass() {
  if (countdown.running && cdRemaining() <= 0) {
    countdown.running = false;
    countdown.remaining = 0;
    changed();
    bus.emit("timer-done", { kind: "countdown", total: countdown.total });
  }
  if (pomo.running && pomoRemaining() <= 0) {
    const was = pomo.phase;
    pomoNext(true);
    bus.emit("timer-done", { kind: "pomo", was, next: pomo.phase });
  }
}

// Only a running countdown or phase can run out, so only then does the poller
// wake the page, four times a second; a resting island has no timer of ours
// that fires faster than once a second. Started again, it polls every 250 ms
// from that moment, so an end is still announced within 250 ms of it.
let poller = null;

function syncPoller() {
  const needed = countdown.running || pomo.running;
  if (needed && poller === null) {
    poller = setInterval(timersPass, POLL_MS);
    // Node hands back a handle that would keep a test runner importing this
    // module alive for ever; a browser hands back a number and has no unref.
    poller?.unref?.();
  } else if (!needed && poller !== null) {
    clearInterval(poller);
    poller = null;
  }
}

syncPoller();
