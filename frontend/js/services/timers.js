// Countdown, Pomodoro and stopwatch. A stand-in until the timer service is built: the records
// start stopped and nothing is stored or polled; only the Pomodoro switch runs, because the
// pill's double-click action uses it.

import { bus, settings } from "../store.js";

export const countdown = { total: 300000, remaining: 300000, endAt: 0, running: false };
export const pomo = { phase: "focus", remaining: 25 * 60000, endAt: 0, running: false, done: 0 };
export const sw = { startAt: 0, acc: 0, running: false, laps: [] };

/** Length of a Pomodoro phase in ms. */
export function phaseLen(phase) {
  const min = phase === "focus" ? settings.focusMin : phase === "long" ? settings.longMin : settings.breakMin;
  return (Number(min) || 0) * 60000;
}

export function phaseLabel(phase) {
  return phase === "focus" ? "Focus" : phase === "long" ? "Long break" : "Break";
}

export function cdRemaining() {
  return countdown.running ? Math.max(0, countdown.endAt - Date.now()) : countdown.remaining;
}

export function pomoRemaining() {
  return pomo.running ? Math.max(0, pomo.endAt - Date.now()) : pomo.remaining;
}

export function swElapsed() {
  return sw.acc + (sw.running ? Date.now() - sw.startAt : 0);
}

/** Starts or pauses the Pomodoro. */
export function pomoToggle() {
  if (pomo.running) {
    pomo.remaining = pomoRemaining();
    pomo.running = false;
  } else {
    if (pomo.remaining <= 0) pomo.remaining = phaseLen(pomo.phase);
    pomo.endAt = Date.now() + pomo.remaining;
    pomo.running = true;
  }
  bus.emit("timers");
}
