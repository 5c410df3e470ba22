// panels/stats-week: the Screen time panel's week chart as data: its scale, each day's bar,
// label and tooltip, and the footer's average and scale, from the day totals of
// services/stats. Pure; the panel draws it. Runs on the page's script thread.

import { fmtDate } from "../util.js";
import { fmtDuration } from "../services/stats.js";

const HOUR_S = 3600;

/** The chart's top in seconds: the busiest day (at least 1 s) taken up to the next whole step;
 * the step is 1 h for a peak up to 1 h, 2 h up to 4 h, else 4 h. */
export function weekMax(peak) {
  const step = peak <= HOUR_S ? HOUR_S : peak <= 4 * HOUR_S ? 2 * HOUR_S : 4 * HOUR_S;
  return Math.ceil(Math.max(peak, 1) / step) * step;
}

/** A day's bar height in whole per cent of `max`: none for an empty day, else at least 3. */
export const barPct = (secs, max) => (secs > 0 ? Math.round(Math.max(3, (secs / max) * 100)) : 0);

/** The chart of `days` ({key, date, secs} records, oldest first, today last). */
export function weekChart(days) {
  const max = weekMax(Math.max(0, ...days.map((d) => d.secs)));
  const used = days.filter((d) => d.secs > 0);
  return {
    // The panel skips a repaint while this stays the same. Today's key is part of it so that
    // the weekday labels move on at midnight even when no day's minutes changed.
    signature: [days.length ? days[days.length - 1].key : "", max, ...days.map((d) => Math.floor(d.secs / 60))].join(" "),
    bars: days.map((d, i) => ({
      pct: barPct(d.secs, max),
      today: i === days.length - 1,
      label: fmtDate(d.date, { weekday: "narrow" }),
      tip: fmtDate(d.date, { weekday: "long", month: "short", day: "numeric" }) + ": " + fmtDuration(d.secs),
    })),
    average: used.length ? "avg " + fmtDuration(used.reduce((sum, d) => sum + d.secs, 0) / used.length) + "/day" : "No data",
    scale: "max " + max / HOUR_S + "h",
  };
}
