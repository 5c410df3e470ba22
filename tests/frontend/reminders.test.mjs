// The Reminders panel on the real page with the fake host and the fake clock: adding (the
// title as text, an empty one refused), the rows' lines and order, a reminder falling due,
// the switch bringing back a passed one-off, deleting, and the feature switch holding checks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, fadesIn, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();
const NOW = Date.parse("2026-03-04T10:00:00");
const MARKUP = '<img src=x onerror="window.__pwned=1">';
const on = (features) => ({ "zarvel.settings": JSON.stringify({ city: "", features }) });

async function openReminders({ list, features = { reminders: true } } = {}) {
  const storage = on(features);
  if (list) storage["zarvel.reminders"] = JSON.stringify(list);
  const env = await openMain(fx, { storage });
  await env.page.evaluate(async () => {
    window.__due = [];
    (await import("/js/store.js")).bus.on("reminder-due", (r) => window.__due.push(r));
    await (await import("/js/island.js")).expand("reminders");
  });
  return env;
}

const rows = (page) =>
  page.$$eval(".panel-reminders .rem-row", (els) =>
    els.map((e) => [e.querySelector(".rem-name").textContent, e.querySelector(".rem-when").textContent, e.querySelector(".rem-left")?.textContent ?? null]),
  );

test("adding: an empty title is refused, the title goes in as text, the row falls due and switches off", async () => {
  const { page } = await openReminders();
  assert.equal(await page.textContent(".panel-reminders .empty b"), "No reminders");
  await page.click(".panel-reminders .rem-add");
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("rem-title")), true);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.reminders")), null);

  await page.fill(".panel-reminders .rem-title", "  " + MARKUP + "  ");
  await page.press(".panel-reminders .rem-title", "Enter");
  assert.deepEqual(await rows(page), [[MARKUP, "Today · 11:00 · Once", "in 1 hr"]]);
  assert.equal(await page.inputValue(".panel-reminders .rem-title"), "");
  assert.equal(await page.evaluate(() => document.querySelector(".panel-reminders img")), null);
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("zarvel.reminders")));
  assert.deepEqual(stored, [{ id: "r" + NOW.toString(36), title: MARKUP, at: NOW + 3_600_000, repeat: "none", day: 4, on: true }]);

  await run(page, 3_600_000 + 5_000);
  assert.deepEqual(await page.evaluate(() => window.__due.map((r) => [r.title, r.late])), [[MARKUP, false]]);
  // An hour without a pointer closes the island: open it again.
  await page.evaluate(async () => (await import("/js/island.js")).expand("reminders"));
  assert.deepEqual(await rows(page), [[MARKUP, "Off · Once", null]]);

  // Switched back on after its time, a one-off moves to one hour from now.
  await page.click(".panel-reminders .rem-switch");
  assert.deepEqual(await rows(page), [[MARKUP, "Today · 12:00 · Once", "in 1 hr"]]);
});

test("rows: on before off, soonest first, snoozed marked; delete removes", async () => {
  const day = 86_400_000;
  const { page } = await openReminders({
    list: [
      { id: "a", title: "later", at: NOW + 3 * day, repeat: "weekly", day: 7, on: true },
      { id: "b", title: "off", at: NOW - day, repeat: "none", day: 3, on: false },
      { id: "c", title: "custom", at: NOW + 30 * 60_000, repeat: "custom", every: 2, unit: "week", day: 4, on: true },
      { id: "d", title: "snoozed", at: NOW + day, snoozeAt: NOW + 10 * 60_000, repeat: "daily", day: 5, on: true },
      { id: "e", title: "next year", at: Date.parse("2027-01-02T08:00:00"), repeat: "yearly", day: 2, on: true },
    ],
  });
  assert.deepEqual(await rows(page), [
    ["snoozed", "Today · 10:10 · Every day · snoozed", "in 10 min"],
    ["custom", "Today · 10:30 · Every 2 weeks", "in 30 min"],
    ["later", "Sat, Mar 7 · 10:00 · Every week", "in 3 days"],
    ["next year", "Sat, Jan 2, 2027 · 08:00 · Every year", "in 304 days"],
    ["off", "Off · Once", null],
  ]);
  assert.ok((await fadesIn(page, ".panel-reminders .rem-row")).every(Boolean), "shown, the rows fade in");
  await page.evaluate(async () => (await import("/js/island.js")).togglePin(true));
  await run(page, 31_000);
  assert.equal((await rows(page))[0][2], "in 9 min", "refreshed");
  assert.ok(!(await fadesIn(page, ".panel-reminders .rem-row")).some(Boolean), "the refresh is quiet");
  await page.hover(".panel-reminders .rem-row[data-key=b]");
  await page.click(".panel-reminders .rem-row[data-key=b] .rem-del");
  assert.equal((await rows(page)).length, 4);
  assert.ok(!(await page.evaluate(() => localStorage.getItem("zarvel.reminders"))).includes('"b"'));
});

test("with the feature off nothing fires; switching it on fires the overdue at once, late when over 5 minutes", async () => {
  const { page } = await openReminders({
    features: { reminders: false },
    list: [
      { id: "a", title: "long ago", at: NOW - 3_600_000, repeat: "daily", day: 4, on: true },
      { id: "b", title: "just now", at: NOW - 60_000, repeat: "none", day: 4, on: true },
    ],
  });
  await run(page, 10_000);
  assert.deepEqual(await page.evaluate(() => window.__due), []);
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("reminders", true));
  assert.deepEqual(await page.evaluate(() => window.__due.map((r) => [r.id, r.late])), [["a", true], ["b", false]]);
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("zarvel.reminders")));
  assert.deepEqual(stored.map((r) => [r.id, r.on, r.at]), [["a", true, NOW - 3_600_000 + 86_400_000], ["b", false, NOW - 60_000]]);
});

test("the hour and minute lists are wide enough for their values: nothing scrolls sideways", async () => {
  const { page } = await openReminders();
  const lists = [];
  for (const part of await page.locator(".panel-reminders .tp .tp-part").all()) {
    await part.click();
    lists.push(await page.$$eval(".dd-menu", (menus) => {
      const m = menus.at(-1);
      return { values: m.querySelectorAll(".dd-opt").length, sideways: m.scrollWidth > m.clientWidth };
    }));
    await part.click();
  }
  assert.deepEqual(lists, [{ values: 24, sideways: false }, { values: 60, sideways: false }]);
});

test("the date picker lays out its month buttons, weekday letters and chips, and reaches the next month", async () => {
  const { page } = await openReminders();
  await transitionsDone(page);
  await page.click(".panel-reminders .dp");
  await run(page, 20); // the popup grows in from the next frame
  await transitionsDone(page);
  // Rows of the calendar whose parts stand side by side, left to right, each with a box.
  const cases = [
    ["month buttons around the title", ".cal-head > *", 3],
    ["weekday letters", ".cal-week > *", 7],
    ["chips", ".cal-chips > *", 3],
  ];
  for (const [what, sel, count] of cases) {
    const boxes = await page.$$eval(`.dd-menu.cal ${sel}`, (els) => els.map((e) => e.getBoundingClientRect().toJSON()));
    assert.equal(boxes.length, count, what);
    for (const [i, b] of boxes.entries()) {
      assert.ok(b.width >= 8 && b.height >= 8, `${what} ${i}: ${JSON.stringify(b)}`);
      if (i > 0) {
        const a = boxes[i - 1];
        assert.ok(a.right <= b.left && Math.abs(a.top + a.height / 2 - (b.top + b.height / 2)) < 1, `${what} ${i - 1}, ${i}: ${JSON.stringify([a, b])}`);
      }
    }
  }
  // Each letter heads its column of days.
  const columns = await page.evaluate(() => {
    const mid = (e) => { const r = e.getBoundingClientRect(); return Math.round(r.left + r.width / 2); };
    return [[...document.querySelectorAll(".cal-week > *")].map(mid), [...document.querySelectorAll(".cal-d")].slice(0, 7).map(mid)];
  });
  assert.deepEqual(columns[0], columns[1]);

  await page.click(".dd-menu.cal .cal-nav.next");
  assert.equal(await page.textContent(".dd-menu.cal .cal-title"), "April 2026");
  await page.click(".dd-menu.cal .cal-nav.prev");
  await page.click(".dd-menu.cal .cal-nav.prev");
  assert.equal(await page.textContent(".dd-menu.cal .cal-title"), "February 2026");
  await page.click(".dd-menu.cal .cal-nav.next");
  await page.click(".dd-menu.cal .cal-nav.next");
  await page.getByRole("button", { name: "15", exact: true }).click();
  assert.equal(await page.textContent(".panel-reminders .dp"), "Wed, Apr 15");
});
