// services/reminders: the user's reminders, one-off or repeating. Keeps the list
// (stored whole under "reminders"), checks every 5 s which are due while the
// "reminders" feature is on, announces each on the bus as "reminder-due" and moves
// a repeating one on to its next time. The records change only through this
// module's functions. Emits "reminders" when the list changes;
// hears "feature". Runs on the page's script thread; the repeat rules and the
// check (`nextAfter`, `checkDue`) are pure and exported for tests.

import { bus, featureOn, load, save } from "../store.js";

export const REPEATS = Object.freeze({
  none: "Once",
  hourly: "Every hour",
  daily: "Every day",
  weekdays: "Weekdays (Mon–Fri)",
  weekly: "Every week",
  monthly: "Every month",
  yearly: "Every year",
  custom: "Custom…",
});

export const UNITS = Object.freeze({
  min: { label: "minutes", ms: 60_000 },
  hour: { label: "hours", ms: 3_600_000 },
  day: { label: "days", ms: 86_400_000 },
  week: { label: "weeks", ms: 604_800_000 },
});

const FIELDS = ["id", "title", "at", "repeat", "every", "unit", "day", "on", "snoozeAt"];
const MAX_STEPS = 100_000;
const LATE_MS = 300_000;
const HOUR_MS = 3_600_000;
const CHECK_MS = 5_000;
const FIRST_CHECK_MS = 4_000;

const has = (table, key) => typeof key === "string" && Object.hasOwn(table, key);

// ---- repeat rules --------------------------------------------------------------

const daysIn = (year, month) => new Date(year, month + 1, 0).getDate();

// The same local time of day, `months` on, on `day` or the month's last day when it is shorter.
function monthsOn(d, months, day) {
  const to = new Date(d);
  to.setDate(1);
  to.setMonth(to.getMonth() + months);
  to.setDate(Math.min(day, daysIn(to.getFullYear(), to.getMonth())));
  return to;
}

/** One step of the reminder's repeat from epoch ms `t`, or null for no repeat. */
export function stepOnce(r, t) {
  const d = new Date(t);
  switch (r.repeat) {
    case "hourly":
      d.setHours(d.getHours() + 1);
      return d.getTime();
    case "daily":
      d.setDate(d.getDate() + 1);
      return d.getTime();
    case "weekly":
      d.setDate(d.getDate() + 7);
      return d.getTime();
    case "weekdays":
      do d.setDate(d.getDate() + 1);
      while (d.getDay() === 0 || d.getDay() === 6);
      return d.getTime();
    case "monthly":
      return monthsOn(d, 1, r.day || d.getDate()).getTime();
    case "yearly":
      return monthsOn(d, 12, r.day || d.getDate()).getTime();
    case "custom": {
      const every = Math.max(1, Number.isFinite(r.every) ? r.every : 1);
      return t + every * (has(UNITS, r.unit) ? UNITS[r.unit].ms : UNITS.day.ms);
    }
    default:
      return null;
  }
}

/** The next time of a repeating reminder strictly after `now`, or null when it does not repeat. */
export function nextAfter(r, now = Date.now()) {
  if (!r.repeat || r.repeat === "none") return null;
  let t = r.at;
  for (let i = 0; i < MAX_STEPS && t <= now; i++) {
    const next = stepOnce(r, t);
    if (next === null) return null;
    t = next;
  }
  return t;
}

export function repeatLabel(r) {
  if (r && r.repeat === "custom") {
    const every = r.every || 1;
    const unit = has(UNITS, r.unit) ? UNITS[r.unit].label : "days";
    return every === 1 ? "Every " + unit.slice(0, -1) : "Every " + every + " " + unit;
  }
  return r && has(REPEATS, r.repeat) ? REPEATS[r.repeat] : "Once";
}

export const dueAt = (r) => (r.snoozeAt != null ? r.snoozeAt : r.at);

/**
 * Fires every reminder of `list` that is on and due at `now`: returns the announcements
 * ({...reminder, late}) in list order and moves each fired reminder on (in place).
 */
export function checkDue(list, now) {
  const fired = [];
  for (const r of list) {
    if (!r.on || dueAt(r) > now) continue;
    fired.push({ ...r, late: now - dueAt(r) > LATE_MS });
    delete r.snoozeAt;
    const next = nextAfter(r, now);
    if (next === null) r.on = false;
    else r.at = next;
  }
  return fired;
}

/** A new reminder from {title, at, repeat[, every, unit]}, its first time settled. */
export function makeReminder(fields, now) {
  const r = { id: "r" + now.toString(36), on: true, day: new Date(fields.at).getDate(), ...fields };
  if (r.repeat === "weekdays") {
    const d = new Date(r.at);
    while (d.getDay() === 0 || d.getDay() === 6) d.setDate(d.getDate() + 1);
    r.at = d.getTime();
  }
  if (r.at <= now && r.repeat !== "none") r.at = nextAfter(r, now) ?? r.at;
  return r;
}

// ---- the list --------------------------------------------------------------------

const pick = (r) => Object.fromEntries(FIELDS.filter((k) => r[k] !== undefined).map((k) => [k, r[k]]));

function loadList() {
  const stored = load("reminders", []);
  return Array.isArray(stored) ? stored.filter((r) => r && typeof r === "object" && Number.isFinite(r.at)) : [];
}

// Changed only by the functions below; others read copies through listReminders.
let reminders = loadList();

/** Copies of the records, in stored order. */
export const listReminders = () => reminders.map((r) => ({ ...r }));

function persist() {
  save("reminders", reminders.map(pick));
  bus.emit("reminders");
}

export function addReminder(fields) {
  const r = makeReminder(fields, Date.now());
  reminders.push(r);
  persist();
  return r;
}

export function removeReminder(id) {
  reminders = reminders.filter((r) => r.id !== id);
  persist();
}

/**
 * Switches a reminder on or off; switched on, a time already past moves to its next
 * repeat, or an hour from now for a one-off.
 */
export function switchReminder(id, on) {
  const r = reminders.find((x) => x.id === id);
  if (!r) return;
  r.on = !!on;
  delete r.snoozeAt;
  const now = Date.now();
  if (r.on && r.at <= now) r.at = nextAfter(r, now) ?? now + HOUR_MS;
  persist();
}

/** Puts a reminder off for `mins` minutes. */
export function snooze(id, mins = 10) {
  const r = reminders.find((x) => x.id === id);
  if (!r) return;
  r.snoozeAt = Date.now() + mins * 60_000;
  r.on = true;
  persist();
}

function check() {
  if (!featureOn("reminders")) return;
  const fired = checkDue(reminders, Date.now());
  if (!fired.length) return;
  for (const due of fired) bus.emit("reminder-due", due);
  persist();
}

/** Starts the due checks; called once at start-up. */
export function startReminders() {
  setTimeout(check, FIRST_CHECK_MS);
  setInterval(check, CHECK_MS);
  bus.on("feature", ({ id, on }) => {
    if (id === "reminders" && on) check();
  });
}
