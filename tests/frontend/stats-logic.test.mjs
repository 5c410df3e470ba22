// Screen time without a page: which samples count, adding to the day, the sums over ranges,
// pruning at 90 days and the duration text.
process.env.TZ = "America/New_York";
import { test } from "node:test";
import assert from "node:assert/strict";
import { counts, addSample, prune, totals, daily, fmtDuration, dayKey } from "../../frontend/js/services/stats.js";

const NOW = new Date("2026-03-10T12:00:00").getTime(); // two days after the spring change
const DAY = 86_400_000;

test("which samples count", () => {
  const cases = [
    [{ app: "code", idle_secs: 180 }, true],
    [{ app: "code" }, true],
    [{ app: "code", idle_secs: 181 }, false],
    [{ app: "" }, false],
    [{}, false],
    [{ app: "LockApp" }, false],
    [{ app: "Zarvel-Notch" }, false],
    [{ app: "zarvel notch" }, false],
  ];
  for (const [s, want] of cases) assert.equal(counts(s), want, JSON.stringify(s));
});

test("samples add up per local day and app; the latest path is kept", () => {
  const usage = {};
  const appPaths = {};
  addSample(usage, appPaths, { app: "code", app_path: "/usr/bin/code" }, 1, NOW);
  addSample(usage, appPaths, { app: "code", app_path: "/opt/code/code" }, 2.5, NOW + 1000);
  addSample(usage, appPaths, { app: "toString" }, 1, NOW);
  addSample(usage, appPaths, { app: "code" }, 5, NOW - DAY);
  assert.deepEqual(usage, { "2026-03-10": { code: 3.5, toString: 1 }, "2026-03-09": { code: 5 } });
  assert.deepEqual(appPaths, { code: "/opt/code/code" });
});

test("sums: today, 7 and 30 days merged per app, largest first; the week oldest first", () => {
  const usage = {
    "2026-03-10": { code: 100, term: 50 },
    "2026-03-08": { term: 200 },
    "2026-03-04": { mail: 30 },
    "2026-03-03": { mail: 1000 },
    "2026-02-09": { code: 5000 },
    "2026-02-08": { code: 7000 },
  };
  assert.deepEqual(totals(1, NOW, usage), [["code", 100], ["term", 50]]);
  assert.deepEqual(totals(7, NOW, usage), [["term", 250], ["code", 100], ["mail", 30]]);
  assert.deepEqual(totals(30, NOW, usage), [["code", 5100], ["mail", 1030], ["term", 250]]);
  const week = daily(7, NOW, usage);
  assert.deepEqual(week.map((d) => [d.key, d.secs]), [
    ["2026-03-04", 30], ["2026-03-05", 0], ["2026-03-06", 0], ["2026-03-07", 0],
    ["2026-03-08", 200], ["2026-03-09", 0], ["2026-03-10", 150],
  ]);
});

test("pruning keeps 90 days and drops what is older", () => {
  const cut = dayKey(NOW - 90 * DAY);
  const before = dayKey(NOW - 91 * DAY);
  const usage = { [before]: { a: 1 }, [cut]: { a: 2 }, [dayKey(NOW)]: { a: 3 } };
  prune(usage, NOW);
  assert.deepEqual(Object.keys(usage).sort(), [cut, dayKey(NOW)]);
  assert.equal(cut, "2025-12-10");
});

test("duration text", () => {
  const cases = [[0, "0s"], [59.4, "59s"], [59.6, "60s"], [600, "10m"], [3599, "59m"], [3660, "1h 1m"], [36000, "10h 0m"]];
  for (const [secs, want] of cases) assert.equal(fmtDuration(secs), want, String(secs));
});
