// The card queue rule without a page: drop, merge, queue, replace, and the
// progress bar's width.
import { test } from "node:test";
import assert from "node:assert/strict";
import { planCard, barPercent } from "../../frontend/js/activity.js";

const card = (fields) => ({ duration: 3500, priority: 1, w: 380, h: 64, ...fields });

test("defaults are filled in, and an explicit null still overrides them", () => {
  const p = planCard({ key: "a", w: null }, null, [], false);
  assert.equal(p.action, "show");
  assert.deepEqual(p.card, { key: "a", duration: 3500, priority: 1, w: null, h: 64 });
});

test("what a new card does", () => {
  const reminder = card({ key: "rem-1", priority: 9, sticky: true });
  const dl = card({ key: "dl-done", priority: 2 });
  const low = card({ key: "low-batt", priority: 4 });
  const cases = [
    // [name, new card, current, queue, expanded, action, requeued key, collapse]
    ["nothing on screen", { key: "x" }, null, [], false, "show", null, false],
    ["expanded, not forced", { key: "x", priority: 10 }, null, [], true, "drop", null, false],
    ["expanded, forced", { key: "x", force: true }, null, [], true, "show", null, true],
    ["forced but lower: queued after the collapse", { key: "x", force: true }, reminder, [], true, "queue", null, true],
    ["lower priority queues", { key: "osd-volume", priority: 2 }, reminder, [], false, "queue", null, false],
    ["lower priority with a queued key", { key: "track" }, low, [card({ key: "track" })], false, "skip-queued", null, false],
    ["lower priority without a key", {}, low, [card({})], false, "queue", null, false],
    ["equal priority replaces", { key: "notif-1", priority: 2 }, dl, [], false, "show", null, false],
    ["higher replaces a sticky one, which goes back", { key: "alarm", priority: 10 }, reminder, [], false, "show", "rem-1", false],
    ["same key merges whatever the priority", { key: "rem-1", title: "x" }, reminder, [], false, "merge", null, false],
    ["no key never merges", {}, card({ priority: 1 }), [], false, "show", null, false],
  ];
  for (const [name, a, cur, queue, expanded, action, requeued, collapse] of cases) {
    const p = planCard(a, cur, queue, expanded);
    assert.equal(p.action, action, name);
    assert.equal(p.requeue?.key ?? null, requeued, name);
    assert.equal(!!p.collapse, collapse, name);
  }
});

test("a merge overlays the new fields on the current card", () => {
  const cur = card({ key: "osd-volume", title: "Volume", bar: 0.2, priority: 2, duration: 1500, small: true });
  const p = planCard({ key: "osd-volume", bar: 0.3, priority: 2, duration: 1500 }, cur, [], false);
  assert.equal(p.action, "merge");
  assert.deepEqual(p.card, { ...cur, bar: 0.3 });
});

test("the bar is clamped to 0..100 percent", () => {
  const cases = [[1.3, 100], [-1, 0], [0, 0], [0.505, 51], [0.5, 50], ["x", 0]];
  for (const [bar, pct] of cases) assert.equal(barPercent(bar), pct, String(bar));
});
