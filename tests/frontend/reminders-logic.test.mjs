// The reminder rules without a page, in a zone with daylight-saving changes: the next time of
// each repeat, the step bound, the labels, a new reminder's first time and the due check.
process.env.TZ = "America/New_York";
import { test } from "node:test";
import assert from "node:assert/strict";
import { nextAfter, repeatLabel, makeReminder, checkDue, dueAt } from "../../frontend/js/services/reminders.js";

const at = (s) => new Date(s).getTime(); // local times: no zone in the text
const iso = (t) => {
  const d = new Date(t);
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}`;
};

test("next time of each repeat, strictly after the given time", () => {
  const cases = [
    // [what, reminder, now, expected local time]
    ["daily across the spring change keeps 09:00", { repeat: "daily", at: at("2026-03-07T09:00") }, at("2026-03-07T09:00"), "2026-03-08T09:00"],
    ["daily across the autumn change keeps 09:00", { repeat: "daily", at: at("2026-10-31T09:00") }, at("2026-10-31T12:00"), "2026-11-01T09:00"],
    ["hourly catches up to the next hour", { repeat: "hourly", at: at("2026-03-04T08:15") }, at("2026-03-04T10:20"), "2026-03-04T11:15"],
    ["weekly", { repeat: "weekly", at: at("2026-03-04T07:00") }, at("2026-03-04T07:00"), "2026-03-11T07:00"],
    ["weekdays: Friday goes to Monday", { repeat: "weekdays", at: at("2026-03-06T08:00") }, at("2026-03-06T08:00"), "2026-03-09T08:00"],
    ["monthly on the 31st: April 30", { repeat: "monthly", day: 31, at: at("2026-03-31T10:00") }, at("2026-03-31T10:00"), "2026-04-30T10:00"],
    ["monthly on the 31st returns to May 31", { repeat: "monthly", day: 31, at: at("2026-04-30T10:00") }, at("2026-04-30T10:00"), "2026-05-31T10:00"],
    ["monthly on the 31st: February of a leap year", { repeat: "monthly", day: 31, at: at("2028-01-31T10:00") }, at("2028-01-31T10:00"), "2028-02-29T10:00"],
    ["monthly on the 30th: February of a common year", { repeat: "monthly", day: 30, at: at("2027-01-30T10:00") }, at("2027-01-30T10:00"), "2027-02-28T10:00"],
    ["yearly leap day: the 28th in a common year", { repeat: "yearly", day: 29, at: at("2028-02-29T09:00") }, at("2028-02-29T09:00"), "2029-02-28T09:00"],
    ["yearly leap day: back to the 29th", { repeat: "yearly", day: 29, at: at("2031-02-28T09:00") }, at("2031-02-28T09:00"), "2032-02-29T09:00"],
    ["custom: fixed milliseconds, 90 minutes", { repeat: "custom", every: 90, unit: "min", at: at("2026-03-04T10:00") }, at("2026-03-04T10:00"), "2026-03-04T11:30"],
    ["custom without a count or unit: one day", { repeat: "custom", at: at("2026-03-04T10:00") }, at("2026-03-04T10:00"), "2026-03-05T10:00"],
    ["custom with a count below one steps once", { repeat: "custom", every: -3, unit: "hour", at: at("2026-03-04T10:00") }, at("2026-03-04T10:00"), "2026-03-04T11:00"],
  ];
  for (const [what, r, now, want] of cases) assert.equal(iso(nextAfter(r, now)), want, what);

  assert.equal(nextAfter({ repeat: "none", at: 0 }, 1), null);
  assert.equal(nextAfter({ at: 0 }, 1), null);
  assert.equal(nextAfter({ repeat: "fortnightly", at: 0 }, 1), null);
});

test("the 100,000-step bound: a very old hourly reminder lands in the past, the next round catches up", () => {
  const start = at("2010-01-01T00:30");
  const now = at("2026-03-04T10:00");
  const first = nextAfter({ repeat: "hourly", at: start }, now);
  assert.ok(first < now && first > start, "stopped after the bound, still behind");
  assert.equal(iso(nextAfter({ repeat: "hourly", at: first }, now)), "2026-03-04T10:30");
});

test("repeat labels", () => {
  const cases = [
    [{ repeat: "custom", every: 1, unit: "hour" }, "Every hour"],
    [{ repeat: "custom", every: 2, unit: "week" }, "Every 2 weeks"],
    [{ repeat: "custom" }, "Every day"],
    [{ repeat: "weekdays" }, "Weekdays (Mon–Fri)"],
    [{ repeat: "toString" }, "Once"],
    [{}, "Once"],
  ];
  for (const [r, want] of cases) assert.equal(repeatLabel(r), want, JSON.stringify(r));
});

test("a new reminder's first time", () => {
  const now = at("2026-03-07T10:00"); // a Saturday
  const daily = makeReminder({ title: "t", at: at("2026-03-07T09:00"), repeat: "daily" }, now);
  assert.deepEqual([daily.id, daily.on, daily.day, iso(daily.at)], ["r" + now.toString(36), true, 7, "2026-03-08T09:00"]);
  const weekdays = makeReminder({ title: "t", at: at("2026-03-07T11:00"), repeat: "weekdays" }, now);
  assert.equal(iso(weekdays.at), "2026-03-09T11:00");
  const once = makeReminder({ title: "t", at: at("2026-03-07T09:00"), repeat: "none" }, now);
  assert.equal(iso(once.at), "2026-03-07T09:00", "a one-off in the past stays to fire at once");
});

test("the due check: late flags, a one-off switched off, a snooze cleared, the rest untouched", () => {
  const now = at("2026-03-04T10:00");
  const list = [
    { id: "a", on: true, repeat: "none", at: now - 301_000 },
    { id: "b", on: true, repeat: "daily", at: at("2026-03-05T09:00"), snoozeAt: now - 1000 },
    { id: "c", on: true, repeat: "daily", at: now + 1 },
    { id: "d", on: false, repeat: "none", at: now - 5 },
    { id: "e", on: true, repeat: "hourly", at: now },
  ];
  const fired = checkDue(list, now);
  assert.deepEqual(fired.map((f) => [f.id, f.late]), [["a", true], ["b", false], ["e", false]]);
  assert.equal(fired[1].snoozeAt, now - 1000, "the announcement carries the fields as they were");
  assert.deepEqual(list.map((r) => [r.id, r.on, iso(dueAt(r))]), [
    ["a", false, "2026-03-04T09:54"],
    ["b", true, "2026-03-05T09:00"],
    ["c", true, "2026-03-04T10:00"],
    ["d", false, "2026-03-04T09:59"],
    ["e", true, "2026-03-04T11:00"],
  ]);
  assert.deepEqual(checkDue(list, now), [], "nothing fires twice");
});
