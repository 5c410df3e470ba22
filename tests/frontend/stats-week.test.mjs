// The Screen time week chart without a page: the scale's steps, the bars' heights, the labels
// and tooltips, the average over the days with any time, and what makes a repaint.
process.env.TZ = "America/New_York";
import { test } from "node:test";
import assert from "node:assert/strict";
import { weekMax, barPct, weekChart } from "../../frontend/js/panels/stats-week.js";
import { daily } from "../../frontend/js/services/stats.js";

const HOUR = 3600;
const NOW = new Date("2026-03-10T12:00:00").getTime(); // a Tuesday, two days after the spring change
const DAY = 86_400_000;

test("the scale: 1 h steps up to a 1 h peak, 2 h up to 4 h, else 4 h; never below 1 h", () => {
  const cases = [
    [0, HOUR],
    [1, HOUR],
    [HOUR, HOUR],
    [HOUR + 1, 2 * HOUR],
    [3 * HOUR, 4 * HOUR],
    [4 * HOUR, 4 * HOUR],
    [4 * HOUR + 1, 8 * HOUR],
    [5 * HOUR, 8 * HOUR],
    [8 * HOUR + 1, 12 * HOUR],
  ];
  for (const [peak, want] of cases) assert.equal(weekMax(peak), want, "peak " + peak);
});

test("bar heights: none for an empty day, at least 3 %, whole per cent", () => {
  const cases = [[0, 0], [1, 3], [0.03 * HOUR, 3], [0.333 * HOUR, 33], [0.625 * HOUR, 63], [HOUR, 100]];
  for (const [secs, want] of cases) assert.equal(barPct(secs, HOUR), want, "secs " + secs);
});

test("a week: labels, today last, tooltips, average over the days with time, the scale", () => {
  const key = (n) => daily(7, NOW)[6 - n].key;
  const usage = { [key(0)]: { code: 1800 }, [key(1)]: { code: 5 * HOUR, steam: 0 }, [key(3)]: { spotify: 60 } };
  const week = weekChart(daily(7, NOW, usage));
  assert.deepEqual(week.bars.map((b) => [b.label, b.pct, b.today]), [
    ["W", 0, false], ["T", 0, false], ["F", 0, false], ["S", 3, false], ["S", 0, false], ["M", 63, false], ["T", 6, true],
  ]);
  assert.equal(week.bars[6].tip, "Tuesday, Mar 10: 30m");
  assert.equal(week.bars[4].tip, "Sunday, Mar 8: 0s", "the day of the change");
  assert.equal(week.average, "avg 1h 50m/day");
  assert.equal(week.scale, "max 8h");

  const empty = weekChart(daily(7, NOW, {}));
  assert.deepEqual([empty.average, empty.scale, empty.bars.every((b) => b.pct === 0)], ["No data", "max 1h", true]);
});

test("a repaint is due when a day's whole minutes, the scale or today change, not for seconds", () => {
  const sig = (usage, now = NOW) => weekChart(daily(7, now, usage)).signature;
  const today = daily(7, NOW)[6].key;
  const base = sig({ [today]: { code: 120 } });
  assert.equal(sig({ [today]: { code: 179 } }), base);
  assert.notEqual(sig({ [today]: { code: 180 } }), base);
  assert.notEqual(sig({}), sig({}, NOW + DAY), "the labels move on at midnight");
});
