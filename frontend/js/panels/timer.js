// The "Timer & Pomodoro" panel: the face of the timer service's countdown and Pomodoro (the
// stopwatch is shown by the Live panel). A progress circle with the time on the left; the mode
// switch, presets, steppers and buttons on the right. The mode is stored under "timerMode".
// Hears "timers" (repaints). Emits "settings" through setSetting when a length changes.

import { bus, settings, setSetting, load, save } from "../store.js";
import { h, fmtCountdown, clamp } from "../util.js";
import { icon } from "../icons.js";
import * as t from "../services/timers.js";

const RADIUS = 70;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;
const PRESETS = [1, 3, 5, 10, 15, 25, 30, 45, 60];
const NUDGES = [["−1 min", -60000], ["+1 min", 60000], ["+10 sec", 10000]];
const SVG_NS = "http://www.w3.org/2000/svg";

function svg(tag, attrs) {
  const el = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  return el;
}

/** What the panel shows for a mode, from the service's records. */
export function timerView(mode) {
  if (mode === "pomo") {
    const phase = t.pomo.phase;
    return {
      remaining: t.pomoRemaining(),
      total: t.phaseLen(phase),
      running: t.pomo.running,
      color: phase === "focus" ? "var(--red)" : "var(--green)",
      sub: t.phaseLabel(phase),
    };
  }
  const remaining = t.cdRemaining();
  const total = t.countdown.total;
  const running = t.countdown.running;
  return {
    remaining, total, running,
    color: "var(--orange)",
    sub: running ? "Running" : remaining > 0 && remaining < total ? "Paused" : "Timer",
  };
}

export default {
  id: "timer",
  title: "Timer & Pomodoro",
  icon: "timer",

  mount(root) {
    this.mode = load("timerMode", "countdown") === "pomo" ? "pomo" : "countdown";

    this.arc = svg("circle", { class: "tm-arc", cx: 80, cy: 80, r: RADIUS, "stroke-dasharray": CIRCUMFERENCE });
    const ring = svg("svg", { viewBox: "0 0 160 160", width: 160, height: 160 });
    ring.append(svg("circle", { class: "tm-track", cx: 80, cy: 80, r: RADIUS }), this.arc);
    this.timeEl = h("div.tm-time");
    this.subEl = h("div.tm-sub");
    const dial = h("div.tm-dial", null, [ring, h("div.tm-center", null, [this.timeEl, this.subEl])]);

    this.modeBtns = {
      countdown: h("button", { type: "button", text: "Timer", onclick: () => this.setMode("countdown") }),
      pomo: h("button", { type: "button", text: "Pomodoro", onclick: () => this.setMode("pomo") }),
    };
    const modeSwitch = h("div.seg.tm-mode", null, [this.modeBtns.countdown, this.modeBtns.pomo]);

    const presets = PRESETS.map((min) =>
      h("button.tm-chip", {
        type: "button",
        text: min === 60 ? "1 hr" : min + " min",
        onclick: () => {
          setSetting("lastCountdown", min * 60);
          t.cdSet(min * 60000);
        },
      }),
    );
    const nudges = NUDGES.map(([label, ms]) => h("button.tm-chip.tm-nudge", { type: "button", text: label, onclick: () => t.cdAdd(ms) }));
    this.cdOpts = h("div.tm-opts", null, [h("div.tm-chips", null, presets), h("div.tm-chips", null, nudges)]);

    this.focusVal = h("span.tm-val");
    this.breakVal = h("span.tm-val");
    this.dots = [0, 1, 2, 3].map(() => h("i.tm-dot"));
    this.doneEl = h("span.tm-done");
    this.pomoOpts = h("div.tm-opts", null, [
      h("div.tm-steps", null, [
        this.stepper("Focus", "focusMin", 5, 5, 120, this.focusVal),
        this.stepper("Break", "breakMin", 1, 1, 30, this.breakVal),
      ]),
      h("div.tm-progress", null, [h("span.tm-dots", null, this.dots), this.doneEl]),
    ]);

    this.startBtn = h("button.btn.tm-start", { type: "button", onclick: () => (this.mode === "pomo" ? t.pomoToggle() : t.cdToggle()) });
    this.skipBtn = h("button.btn.tm-skip", { type: "button", text: "Skip", onclick: () => t.pomoNext(false) });
    const resetBtn = h("button.btn.tm-reset", { type: "button", text: "Reset", onclick: () => (this.mode === "pomo" ? t.pomoReset() : t.cdReset()) });

    root.append(
      h("div.tm", null, [
        dial,
        h("div.tm-side", null, [modeSwitch, this.cdOpts, this.pomoOpts, h("div.tm-btns", null, [this.startBtn, this.skipBtn, resetBtn])]),
      ]),
    );
    bus.on("timers", () => this.paint());
    this.paint();
  },

  stepper(label, key, step, min, max, valueEl) {
    const change = (dir) => {
      const next = clamp((Number(settings[key]) || min) + dir * step, min, max);
      if (next === settings[key]) return;
      setSetting(key, next);
      t.pomoRefreshLength();
    };
    return h("div.tm-stepper", { "data-key": key }, [
      h("span.tm-step-label", { text: label }),
      h("button.icon-btn.sm.tm-minus", { type: "button", title: "Less", html: icon("minus"), onclick: () => change(-1) }),
      valueEl,
      h("button.icon-btn.sm.tm-plus", { type: "button", title: "More", html: icon("plus"), onclick: () => change(1) }),
    ]);
  },

  setMode(mode) {
    this.mode = mode;
    save("timerMode", mode);
    this.paint();
  },

  paint() {
    if (!this.arc) return;
    const pomoMode = this.mode === "pomo";
    const v = timerView(this.mode);
    this.timeEl.textContent = fmtCountdown(v.remaining);
    this.subEl.textContent = v.sub;
    const frac = v.total > 0 ? clamp(v.remaining / v.total, 0, 1) : 0;
    this.arc.style.strokeDashoffset = String(CIRCUMFERENCE * (1 - frac));
    this.arc.style.stroke = v.color;

    this.startBtn.textContent = v.running ? "Pause" : v.remaining > 0 && v.remaining < v.total ? "Resume" : "Start";
    this.startBtn.style.background = v.running ? "var(--fill-2)" : v.color;

    this.modeBtns.countdown.classList.toggle("on", !pomoMode);
    this.modeBtns.pomo.classList.toggle("on", pomoMode);
    this.cdOpts.hidden = pomoMode;
    this.pomoOpts.hidden = !pomoMode;
    this.skipBtn.hidden = !pomoMode;

    this.focusVal.textContent = settings.focusMin + " min";
    this.breakVal.textContent = settings.breakMin + " min";
    const done = Number(t.pomo.done) || 0;
    const longBreak = done > 0 && done % 4 === 0 && t.pomo.phase === "long";
    this.dots.forEach((dot, i) => dot.classList.toggle("on", longBreak || i < done % 4));
    this.doneEl.textContent = done + " session" + (done === 1 ? "" : "s") + " done";
  },

  show() {
    this.paint();
  },

  tick() {
    this.paint();
  },
};
