// The System panel's arithmetic without a page: gauges from a sample, the network window and the
// sparkline's points.
import { test } from "node:test";
import assert from "node:assert/strict";
import { gauges, gaugeColor, pushSample, sparkPoints, HIST } from "../../frontend/js/panels/system-gauges.js";

test("gauges of a sample, including missing sensors and an unknown memory total", () => {
  const g = gauges({ cpu: 42.6, gpu: null, temp: null, ram_used: 8 * 2 ** 30, ram_total: 16 * 2 ** 30 });
  assert.deepEqual(g.cpu, { text: "43%", width: 43, color: "var(--green)", extra: "" });
  assert.deepEqual(g.gpu, { text: "–", width: 0, color: "var(--green)", extra: "" });
  assert.deepEqual(g.temp, { text: "–", width: 0, color: "var(--green)", extra: "not available" });
  assert.deepEqual(g.ram, { text: "50%", width: 50, color: "var(--green)", extra: "8.0 GB / 16.0 GB" });

  const none = gauges({ ram_used: 5, ram_total: 0, temp: 104.4, cpu: 120 });
  assert.deepEqual(none.ram, { text: "–", width: 0, color: "var(--green)", extra: "" });
  assert.deepEqual(none.temp, { text: "104°C", width: 100, color: "var(--red)", extra: "" });
  assert.equal(none.cpu.width, 100, "the meter never passes its end");
});

test("gauge colour changes above 60 and above 85", () => {
  const cases = [[60, "var(--green)"], [60.1, "var(--orange)"], [85, "var(--orange)"], [85.1, "var(--red)"]];
  for (const [p, want] of cases) assert.equal(gaugeColor(p), want, String(p));
});

test("the network window keeps the last 60 samples, a missing value as 0", () => {
  const list = [];
  for (let i = 1; i <= 61; i++) pushSample(list, i);
  pushSample(list, undefined);
  assert.equal(list.length, HIST);
  assert.deepEqual([list[0], list.at(-2), list.at(-1)], [3, 61, 0]);
});

test("a quiet minute draws two flat lines at the bottom on the 50,000 scale", () => {
  const zeros = Array(HIST).fill(0);
  const p = sparkPoints(zeros, zeros, 520, 60);
  assert.equal(p.max, 50_000);
  assert.deepEqual(p.rx[0], [0, 56]);
  assert.deepEqual(p.tx.at(-1), [520, 56]);
});

test("the scale follows the largest rate; fewer than 60 samples stop short of the right edge", () => {
  const p = sparkPoints([0, 200_000], [100_000], 520, 60);
  assert.equal(p.max, 200_000);
  assert.deepEqual(p.rx[1], [520 / 59, 4]);
  assert.deepEqual(p.tx[0], [0, 30]);
});
