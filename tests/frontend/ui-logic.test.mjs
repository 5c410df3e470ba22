// The arithmetic of ui (popup placement, time normalising, the month grid and
// date labels), in node, in a zone with daylight saving time. ui installs its
// page listeners when it loads: a bare document stands in for that.
process.env.TZ = "America/New_York";
globalThis.document ??= { addEventListener() {} };

import { test, describe } from "node:test";
import assert from "node:assert/strict";

const { popupPlacement } = await import("../../frontend/js/popup.js");
const { normTime, calendarDays, dateLabel, dateAhead, addDays, midnight, HOURS, MINUTES } = await import("../../frontend/js/picker-dates.js");

describe("popup placement", () => {
  // the expanded layer is 640 by 290; top limit 50, bottom limit 282
  const layer = { layerW: 640, layerH: 290 };
  const owner = (left, top, height = 30, width = 120) => ({ left, top, bottom: top + height, width });
  const cases = [
    {
      name: "fits below: 4 px under the owner, room below as its limit",
      given: { owner: owner(100, 60), wanted: 200, natural: 100 },
      want: { left: 100, width: 200, top: 94, maxHeight: 188, origin: "top center" },
    },
    {
      name: "more room above: opens above, ending 4 px over the owner",
      given: { owner: owner(100, 230), wanted: 0, natural: 150 },
      want: { left: 100, width: 120, bottom: 64, maxHeight: 176, origin: "bottom center" },
    },
    {
      name: "fits neither side but between the limits: bottom at the limit, grows from its centre",
      given: { owner: owner(100, 150), natural: 200 },
      want: { left: 100, width: 120, top: 82, maxHeight: 200, origin: "center" },
    },
    {
      name: "taller than the layer allows, more room below: below, clipped",
      given: { owner: owner(100, 100), natural: 400 },
      want: { left: 100, width: 120, top: 134, maxHeight: 148, origin: "top center" },
    },
    {
      name: "kept inside the layer on the right, opening above",
      given: { owner: owner(600, 240), wanted: 230, natural: 300 },
      want: { left: 402, width: 230, bottom: 54, maxHeight: 186, origin: "bottom center" },
    },
    {
      name: "little room on either side still leaves 80 px",
      given: { owner: owner(20, 100, 170), natural: 10 },
      want: { left: 20, width: 120, bottom: 194, maxHeight: 80, origin: "bottom center" },
    },
    {
      name: "width capped by the layer, left kept at 8",
      given: { owner: owner(-20, 60, 30, 900), natural: 50 },
      want: { left: 8, width: 624, top: 94, maxHeight: 188, origin: "top center" },
    },
  ];
  for (const c of cases) {
    test(c.name, () => assert.deepEqual(popupPlacement({ ...layer, ...c.given }), c.want));
  }
});

describe("normTime", () => {
  test("normalises or falls back", () => {
    const cases = [
      ["7:5", "07:05"], ["25:99", "23:59"], ["00:00", "00:00"], ["9:30", "09:30"], ["12:7", "12:07"],
      ["7.30", "09:00"], ["730", "09:00"], ["", "09:00"], [null, "09:00"], [" 7:30", "09:00"], ["123:45", "09:00"],
    ];
    for (const [value, want] of cases) assert.equal(normTime(value), want, String(value));
    assert.equal(normTime("x", "21:00"), "21:00");
    assert.equal(HOURS.length, 24);
    assert.equal(MINUTES[59], "59");
  });
});

describe("date picker across daylight saving changes", () => {
  const dayNumbers = (days) => days.map((d) => d.day);
  const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);

  test("the November grid (a 25-hour day) has each date once, each at local midnight", () => {
    const days = calendarDays(new Date(2026, 10, 15), new Date(2026, 10, 2), new Date(2026, 10, 1, 0, 30));
    assert.deepEqual(dayNumbers(days), [...range(26, 31), ...range(1, 30), ...range(1, 6)]);
    assert.ok(days.every((d) => new Date(d.time).getHours() === 0 && new Date(d.time).getMinutes() === 0));
    assert.equal(new Date(days[0].time).getDay(), 1, "weeks start on Monday");
    const nov2 = days.find((d) => !d.out && d.day === 2);
    assert.equal(nov2.sel, true);
    const nov1 = days.find((d) => !d.out && d.day === 1);
    assert.deepEqual([nov1.today, nov1.past], [true, false]);
    assert.equal(days.find((d) => d.out && d.day === 31).past, true);
  });

  test("the March grid (a 23-hour day) and a month that needs four weeks only", () => {
    const march = calendarDays(new Date(2026, 2, 1), new Date(2026, 2, 8), new Date(2026, 2, 8, 12));
    assert.deepEqual(dayNumbers(march), [...range(23, 28), ...range(1, 31), ...range(1, 5)]);
    assert.ok(march.every((d) => new Date(d.time).getHours() === 0));
    const feb2027 = calendarDays(new Date(2027, 1, 10), new Date(2027, 1, 10), new Date(2027, 1, 10));
    assert.equal(feb2027.length, 28); // starts on a Monday, 28 days
  });

  test("calendar steps count dates, even on the 25-hour day", () => {
    const justAfterMidnight = new Date(2026, 10, 1, 0, 30);
    assert.equal(addDays(justAfterMidnight, 1).getDate(), 2);
    assert.equal(addDays(justAfterMidnight, 7).getDate(), 8);
    assert.equal(midnight(addDays(justAfterMidnight, 1)).getHours(), 0);
  });

  test("Tomorrow and the date chips are whole 24-hour steps from now, across both changes", () => {
    const cases = [
      // [now, steps, the date they reach, what the label calls that date]
      { name: "ordinary day", now: new Date(2026, 10, 3, 9), n: 1, date: new Date(2026, 10, 4), label: "Tomorrow" },
      { name: "night before the 25-hour day", now: new Date(2026, 9, 31, 23, 30), n: 1, date: new Date(2026, 10, 1), label: "Tomorrow" },
      { name: "start of the 25-hour day: 24 hours on is still today", now: new Date(2026, 10, 1, 0, 30), n: 1, date: new Date(2026, 10, 1), label: "Today" },
      { name: "the calendar's next date after it", now: new Date(2026, 10, 1, 0, 30), n: 2, date: new Date(2026, 10, 2), label: "Mon, Nov 2" },
      { name: "late before the 23-hour day: 24 hours on skips a date", now: new Date(2026, 2, 7, 23, 30), n: 1, date: new Date(2026, 2, 9), label: "Tomorrow" },
      { name: "the skipped date", now: new Date(2026, 2, 7, 23, 30), n: 0, date: new Date(2026, 2, 7), label: "Today" },
      { name: "a week across the 23-hour day", now: new Date(2026, 2, 7, 23, 30), n: 7, date: new Date(2026, 2, 15), label: "Sun, Mar 15" },
    ];
    for (const c of cases) {
      const got = dateAhead(c.now, c.n);
      assert.equal(got.getTime(), c.date.getTime(), c.name);
      assert.equal(dateLabel(got, c.now), c.label, c.name);
    }
    assert.equal(dateLabel(new Date(2026, 2, 8), new Date(2026, 2, 7, 23, 30)), "Sun, Mar 8", "the calendar's next date is not Tomorrow here");
  });

  test("other dates are en-US with the year only when it is not this year", () => {
    const now = new Date(2026, 10, 1, 9);
    assert.equal(dateLabel(new Date(2026, 10, 5), now), "Thu, Nov 5");
    assert.equal(dateLabel(new Date(2027, 0, 4), now), "Mon, Jan 4, 2027");
  });
});
