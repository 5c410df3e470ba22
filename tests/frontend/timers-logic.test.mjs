// The timer service's arithmetic in node, on a mocked clock: the Pomodoro cycle and its long
// breaks, the countdown's adjustments (its total never reaching 0), the stopwatch's laps, and the
// poller's announcements, also of a countdown that ran out while the program was closed.

import { test, mock } from "node:test";
import assert from "node:assert/strict";
import { FakeStorage, loadFresh } from "./fake-storage.mjs";

const T0 = Date.UTC(2026, 2, 4, 10);
const at = (ms) => mock.timers.setTime(T0 + ms);
// Drops the pollers of the copies loaded before, as closing the program would.
function closeProgram(now = T0) {
  mock.timers.reset();
  mock.timers.enable({ apis: ["Date", "setInterval", "setTimeout"], now });
}
closeProgram();

const { bus } = await import("../../frontend/js/store.js");
const announced = [];
bus.on("timer-done", (e) => announced.push(e));

async function fresh(entries = {}) {
  closeProgram();
  announced.length = 0;
  const storage = new FakeStorage(entries);
  return { t: await loadFresh("../../frontend/js/services/timers.js", storage), storage };
}

test("the Pomodoro runs focus and break phases with a long break after every fourth focus", async () => {
  const { t } = await fresh();
  t.pomoToggle();
  const phases = [];
  let now = 0;
  for (let i = 0; i < 10; i++) {
    now += t.pomoRemaining();
    at(now);
    t.timersPass();
    phases.push(t.pomo.phase + ":" + t.pomo.done);
  }
  assert.deepEqual(phases, [
    "break:1", "focus:1", "break:2", "focus:2", "break:3", "focus:3", "long:4", "focus:4", "break:5", "focus:5",
  ]);
  assert.deepEqual(announced[6], { kind: "pomo", was: "focus", next: "long" });
  assert.equal(announced.length, 10);
  // The long break lasts longMin; the next phase runs on at once.
  assert.equal(t.pomo.running, true);
});

test("a skipped phase counts nothing: focus always gives a short break, a break returns to focus", async () => {
  const { t } = await fresh({ "zarvel.pomo": JSON.stringify({ phase: "focus", remaining: 1, endAt: 0, running: false, done: 3 }) });
  t.pomoNext(false);
  assert.deepEqual([t.pomo.phase, t.pomo.done, t.pomo.remaining], ["break", 3, 5 * 60000]);
  t.pomoNext(false);
  assert.deepEqual([t.pomo.phase, t.pomo.remaining, t.pomo.running], ["focus", 25 * 60000, false]);
  t.pomoReset();
  assert.deepEqual([t.pomo.phase, t.pomo.done], ["focus", 0]);
});

test("countdown adjustments keep a total the progress circle can divide by", async () => {
  const { t } = await fresh();
  const cases = [
    // [name, set up, ms added, want {total, remaining} or {total, endIn}]
    ["+1 min on a stopped 5 min countdown with 2 min left restarts the circle full", () => { t.cdSet(300000); t.countdown.remaining = 120000; }, 60000, { total: 180000, remaining: 180000 }],
    ["−1 min with 30 s left stops at 0 with a total of 1 s", () => { t.cdSet(300000); t.countdown.remaining = 30000; }, -60000, { total: 1000, remaining: 0 }],
    ["+1 min on a running countdown extends its end and its total", () => { t.cdSet(300000); t.cdToggle(); at(100000); }, 60000, { total: 360000, endIn: 260000 }],
    ["−1 min on a running 30 s countdown ends it now, its total still above 0", () => { t.cdSet(30000); t.cdToggle(); }, -60000, { total: 1000, endIn: 0 }],
  ];
  for (const [name, setUp, ms, want] of cases) {
    at(0);
    setUp();
    t.cdAdd(ms);
    const got = { total: t.countdown.total };
    if ("remaining" in want) got.remaining = t.countdown.remaining;
    else got.endIn = t.countdown.endAt - Date.now();
    assert.deepEqual(got, want, name);
    t.cdReset();
  }
  t.cdSet(0);
  assert.equal(t.countdown.total, 1000, "a zero-length preset still has a total");
  // A countdown at 0 starts again from its total.
  t.cdAdd(-5000);
  t.cdToggle();
  assert.equal(t.cdRemaining(), 1000);
});

test("a countdown that ran out while the program was closed is announced by the first poll", async () => {
  const { t: before, storage } = await fresh();
  before.cdSet(60000);
  before.cdToggle();
  closeProgram(T0 + 5 * 60000);
  const t = await loadFresh("../../frontend/js/services/timers.js", storage);
  assert.equal(t.cdRemaining(), 0);
  assert.deepEqual(announced, []);
  mock.timers.tick(250);
  assert.deepEqual(announced, [{ kind: "countdown", total: 60000 }]);
  assert.deepEqual([t.countdown.running, t.countdown.remaining], [false, 0]);
  assert.equal(JSON.parse(storage.map.get("zarvel.countdown")).running, false);
});

test("stopwatch laps hold the time and the time since the previous lap, newest first", async () => {
  const { t } = await fresh();
  t.swLap();
  assert.deepEqual(t.sw.laps, [], "no lap at zero");
  t.swToggle();
  at(10000);
  t.swLap();
  at(25000);
  t.swLap();
  assert.deepEqual(t.sw.laps, [{ t: 25000, d: 15000 }, { t: 10000, d: 10000 }]);
  t.swToggle();
  at(90000);
  assert.equal(t.swElapsed(), 25000, "paused time does not count");
});
