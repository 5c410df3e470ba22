// The "Reminders" panel: adds reminders (a title, a date and time, a repeat), lists
// them (on before off, soonest first) with their due day, repeat and time left, and
// switches or deletes them. The list and its rules live in services/reminders.
// Hears "reminders" on the bus; emits nothing itself (the service does on change).
//
// Titles are the user's text: text nodes only.

import { bus } from "../store.js";
import { h, fmtTime } from "../util.js";
import { icon } from "../icons.js";
import { dropdown } from "../popup.js";
import { datePicker, timePicker } from "../pickers.js";
import { dateLabel } from "../picker-dates.js";
import { emptyState } from "../empty-state.js";
import { REPEATS, UNITS, listReminders, addReminder, removeReminder, switchReminder, repeatLabel, dueAt } from "../services/reminders.js";

const HOUR_MS = 3_600_000;
const TICK_REPAINT_MS = 30_000;
const pad2 = (n) => String(n).padStart(2, "0");

/** The time left until `due` as the tag shows it. */
export function timeLeft(due, now) {
  const m = Math.round((due - now) / 60_000);
  if (m <= 0) return "now";
  if (m < 60) return "in " + m + " min";
  const hrs = Math.round(m / 60);
  if (hrs < 48) return "in " + hrs + " hr";
  return "in " + Math.round(hrs / 24) + " days";
}

/** On before off; within each, soonest first. */
export const listOrder = (list) => [...list].sort((a, b) => (b.on ? 1 : 0) - (a.on ? 1 : 0) || dueAt(a) - dueAt(b));

// One hour from now with the minutes moved up to the next multiple of 5.
function presetTime(now) {
  const d = new Date(now + HOUR_MS);
  d.setSeconds(0, 0);
  d.setMinutes(Math.ceil(d.getMinutes() / 5) * 5);
  return d;
}

function stepper({ value, min, max }) {
  let current = value;
  const shown = h("span.rem-count.tnum", { text: String(current) });
  const set = (v) => {
    current = Math.min(max, Math.max(min, v));
    shown.textContent = String(current);
  };
  const el = h("div.rem-stepper", null, [
    h("button.icon-btn.sm", { type: "button", title: "Less", html: icon("minus"), onclick: () => set(current - 1) }),
    shown,
    h("button.icon-btn.sm", { type: "button", title: "More", html: icon("plus"), onclick: () => set(current + 1) }),
  ]);
  Object.defineProperty(el, "value", { get: () => current });
  return el;
}

export default {
  id: "reminders",
  title: "Reminders",
  icon: "alarm",

  mount(root) {
    const start = presetTime(Date.now());
    this.input = h("input.input.grow.rem-title", { type: "text", maxlength: 120, placeholder: "Remind me to… (Enter)" });
    this.input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") this.add();
    });
    this.date = datePicker({ value: start });
    this.time = timePicker({ value: pad2(start.getHours()) + ":" + pad2(start.getMinutes()) });
    this.every = stepper({ value: 2, min: 1, max: 999 });
    this.unit = dropdown({ options: Object.entries(UNITS).map(([k, u]) => [k, u.label]), value: "day", width: 130, cls: "rem-unit" });
    this.custom = h("div.row.rem-custom", { hidden: true }, [h("span.muted", { text: "every" }), this.every, this.unit]);
    this.repeat = dropdown({
      options: Object.entries(REPEATS),
      value: "none",
      width: 170,
      cls: "rem-repeat",
      onChange: (v) => {
        this.custom.hidden = v !== "custom";
      },
    });
    this.list = h("div.list.rem-list");
    root.append(
      h("div.rem", null, [
        h("div.row", null, [
          this.input,
          h("button.btn.primary.rem-add", { type: "button", onclick: () => this.add() }, [h("span", { html: icon("plus") }), "Add"]),
        ]),
        h("div.row.wrap", null, [this.date, this.time, this.repeat, this.custom]),
        this.list,
      ]),
    );
    this.lastTick = 0;
    bus.on("reminders", () => {
      if (this.visible) this.paint({ quiet: true });
    });
  },

  add() {
    const title = this.input.value.trim();
    if (!title) {
      this.input.focus();
      return;
    }
    const day = new Date(this.date.value);
    const [hh, mm] = this.time.value.split(":").map(Number);
    const at = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hh, mm, 0, 0).getTime();
    const fields = { title, at, repeat: this.repeat.value };
    if (fields.repeat === "custom") Object.assign(fields, { every: this.every.value, unit: this.unit.value });
    this.fresh = addReminder(fields).id;
    this.input.value = "";
    this.paint();
  },

  toggle(r) {
    switchReminder(r.id, !r.on);
    this.paint();
  },

  row(r, now) {
    const when = r.on
      ? dateLabel(new Date(dueAt(r)), new Date(now)) + " · " + fmtTime(dueAt(r)) + " · " + repeatLabel(r) + (r.snoozeAt != null ? " · snoozed" : "")
      : "Off · " + repeatLabel(r);
    const row = h("div.item.rem-row" + (r.on ? "" : ".off"), { "data-key": r.id }, [
      h("div.rem-tile", { html: icon(r.repeat && r.repeat !== "none" ? "repeat" : "alarm") }),
      h("div.grow", null, [h("div.rem-name", { text: r.title }), h("div.muted.rem-when", { text: when })]),
      r.on ? h("span.rem-left.tnum", { text: timeLeft(dueAt(r), now) }) : null,
      h("button.switch.rem-switch" + (r.on ? ".on" : ""), { type: "button", title: r.on ? "On" : "Off", onclick: () => this.toggle(r) }),
      h("div.act-btns", null, [
        h("button.icon-btn.sm.danger.rem-del", { type: "button", title: "Delete", html: icon("trash"), onclick: () => removeReminder(r.id) }),
      ]),
    ]);
    if (r.id === this.fresh) row.classList.add("rem-new");
    return row;
  },

  // A repaint the user did not ask for (the half-minute refresh, the service's own changes) is
  // quiet: without it every row would fade in again.
  paint({ quiet = false } = {}) {
    this.list.classList.toggle("quiet", quiet);
    const now = Date.now();
    const reminders = listReminders();
    if (!reminders.length) {
      this.list.replaceChildren(emptyState("alarm", "No reminders", "Add one above — pick a time and how often it repeats."));
    } else {
      this.list.replaceChildren(...listOrder(reminders).map((r) => this.row(r, now)));
    }
    this.fresh = null;
  },

  show() {
    this.paint();
  },

  tick() {
    const now = Date.now();
    if (now - this.lastTick <= TICK_REPAINT_MS) return;
    this.lastTick = now;
    this.paint({ quiet: true });
  },
};
