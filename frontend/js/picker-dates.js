// picker-dates: the arithmetic of the time and date pickers: times of day
// normalised to "HH:MM", calendar days (midnights, days ahead), the month grid
// and the label of a date. Pure; no DOM, no bus.

import { pad, LOCALE } from "./util.js";

export const HOURS = Object.freeze(Array.from({ length: 24 }, (_, i) => pad(i)));
export const MINUTES = Object.freeze(Array.from({ length: 60 }, (_, i) => pad(i)));

export function normTime(value, fallback = "09:00") {
  const m = /^(\d{1,2}):(\d{1,2})$/.exec(typeof value === "string" ? value : "");
  if (!m) return fallback;
  return `${pad(Math.min(23, Number(m[1])))}:${pad(Math.min(59, Number(m[2])))}`;
}

export const midnight = (d) => new Date(d.getFullYear(), d.getMonth(), d.getDate());

// Days are counted on the calendar, not in 24-hour steps: across a daylight
// saving change a day is 23 or 25 hours long, and fixed steps would land on
// the wrong date near midnight.
export const addDays = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);

const DAY_MS = 86_400_000;

// The date n whole 24-hour steps from now, at its midnight: what "Tomorrow" and the date chips
// mean. Across a daylight saving change this is not always the calendar's next date.
export const dateAhead = (now, n) => midnight(new Date(now.getTime() + n * DAY_MS));

const sameDay = (a, b) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

// The grid of a month: whole weeks from the Monday on or before the first.
export function calendarDays(shown, chosen, now) {
  const first = new Date(shown.getFullYear(), shown.getMonth(), 1);
  const offset = (first.getDay() + 6) % 7;
  const inMonth = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
  const count = Math.ceil((offset + inMonth) / 7) * 7;
  const today = midnight(now);
  const days = [];
  for (let i = 0; i < count; i++) {
    const day = addDays(first, i - offset);
    days.push({
      time: day.getTime(),
      day: day.getDate(),
      out: day.getMonth() !== first.getMonth(),
      sel: sameDay(day, chosen),
      today: sameDay(day, today),
      past: day < today,
    });
  }
  return days;
}

export function dateLabel(date, now = new Date()) {
  if (sameDay(date, now)) return "Today";
  if (sameDay(date, dateAhead(now, 1))) return "Tomorrow";
  const opts = { weekday: "short", month: "short", day: "numeric" };
  if (date.getFullYear() !== now.getFullYear()) opts.year = "numeric";
  return date.toLocaleDateString(LOCALE, opts);
}
