// reactions/timers: the timer service's news as cards. A finished countdown
// rings (and keeps ringing for a while) under a sticky "alarm" card; a
// Pomodoro phase change chimes with its "pomo" card; the pill's Pomodoro
// toggle confirms itself with "pomo-toggle". Hears "timer-done" (wired at
// start-up).

import { settings } from "../store.js";
import { fmtCountdown } from "../util.js";
import { setHidden } from "../island.js";
import { showActivity, chime, chimeRepeater, currentActivity } from "../activity.js";
import { icon } from "../icons.js";
import { pomo, phaseLen } from "../services/timers.js";

const ALARM_REPEAT_MS = 3200;
const ALARM_REPEATS = 10;

const alarmRing = chimeRepeater();

export function onTimerDone(t) {
  if (!t) return;
  if (t.kind === "pomo") {
    showPomoPhase(t);
    return;
  }
  setHidden(false);
  chime(3);
  alarmRing.start(() => !!currentActivity()?.sticky, ALARM_REPEAT_MS, ALARM_REPEATS);
  showActivity({
    key: "alarm",
    title: "Timer done ⏰",
    sub: fmtCountdown(t.total) + " is up · click to dismiss",
    w: 400, sticky: true, force: true, priority: 10, nudge: "wiggle",
    icon: icon("timer"),
    iconBg: "var(--orange)",
    onClick: alarmRing.stop,
  });
}

function showPomoPhase(t) {
  chime(2);
  const toBreak = t.was === "focus";
  const done = pomo.done || 0;
  showActivity({
    key: "pomo",
    title: toBreak ? "Time for a break" : "Back to focus!",
    sub: toBreak
      ? done + " session" + (done === 1 ? "" : "s") + " done · " + Math.round(phaseLen(t.next) / 60000) + " min break"
      : settings.focusMin + " min focus session started",
    w: 400, duration: 6000, force: true, priority: 5, nudge: "bump",
    icon: toBreak ? "☕" : "🎯",
    iconBg: toBreak ? "rgba(48,209,88,.2)" : "rgba(255,69,58,.2)",
  });
}

export function showPomoToggle() {
  showActivity({
    key: "pomo-toggle",
    title: pomo.running ? "Pomodoro running" : "Pomodoro paused",
    small: true, w: 300, h: 44, duration: 1400,
    icon: pomo.running ? "▶︎" : "⏸",
  });
}
