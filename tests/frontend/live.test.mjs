// Live widgets on the real page with the fake host (its http_get answering per URL) and the
// fake clock: the rows (values as text, errors, "Loading…" for a widget that is not polled),
// the polling interval, a change announced only when the text changes, the timers rebuilt on an edit,
// and the stopwatch column driving the timer service.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, fadesIn } from "./main.helpers.mjs";

const fx = frontend();
const MARKUP = '<img src=x onerror="window.__pwned=1">';

const WIDGETS = [
  { name: "score", url: "https://scores.test/live", interval: 5, template: "{home} – {away}", icon: "⚽" },
  { name: "status", url: "https://status.test/down", interval: 1e12 },
  { name: "no url" },
];

test("widgets: polled at their interval, values as text, errors in red, a change announced once", async () => {
  let goals = 0;
  const { page, host } = await openMain(fx, {
    storage: { "zarvel.settings": JSON.stringify({ city: "", features: { live: true }, liveWidgets: WIDGETS }) },
    handlers: {
      http_get: async ({ url }) =>
        url.includes("scores") ? JSON.stringify({ home: goals === 0 ? MARKUP : goals, away: 0 }) : Promise.reject(url + ": status code 503"),
    },
  });
  await page.evaluate(async () => {
    window.__changes = [];
    (await import("/js/store.js")).bus.on("live", (c) => c.changed && window.__changes.push(c.name + " " + c.text));
    await (await import("/js/island.js")).expand("live");
  });
  const changes = () => page.evaluate(() => window.__changes);
  const rows = () =>
    page.$$eval(".panel-live .live-row", (els) =>
      els.map((e) => [e.querySelector(".live-tile").textContent, e.querySelector(".live-name").textContent, e.querySelector(".live-value").textContent, e.querySelector(".live-error") !== null]),
    );
  await page.waitForFunction(() => document.querySelectorAll(".panel-live .live-error").length === 1);
  assert.deepEqual(await rows(), [
    ["⚽", "score", MARKUP + " – 0", false],
    ["●", "status", "https://status.test/down: status code 503", true],
    ["●", "no url", "Loading…", false],
  ]);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-live img")), null);

  const polls = async (part) => (await host.invokes("http_get")).filter((i) => i.args.url.includes(part)).length;
  await run(page, 60_000);
  assert.deepEqual([await polls("scores"), await polls("status")], [7, 2], "10 s at least; a huge interval is 60 s");
  assert.deepEqual(await changes(), [], "the first answer and the same text again are no change");

  goals = 1;
  await run(page, 10_000);
  await page.waitForFunction(() => document.querySelector(".panel-live .live-value").textContent === "1 – 0");
  assert.deepEqual(await changes(), ["score 1 – 0"]);
  assert.deepEqual(await fadesIn(page, ".panel-live .live-row"), [false, false, false], "a new reading repaints without the fade");

  // An edit stops every old timer; the new list polls on its own.
  await page.evaluate(async () => (await import("/js/store.js")).setSetting("liveWidgets", []));
  await host.clearInvokes();
  await run(page, 120_000);
  assert.equal(await polls("."), 0);
  assert.equal(await page.textContent(".panel-live .live-list .empty b"), "No widgets yet");
});

test("stopwatch: the panel's buttons run the timer service's stopwatch; laps newest first", async () => {
  const { page } = await openMain(fx, { storage: { "zarvel.settings": JSON.stringify({ city: "", features: { live: true } }) } });
  await page.evaluate(async () => {
    const { expand, togglePin } = await import("/js/island.js");
    expand("live");
    togglePin(true); // no pointer here: pinned, the island stays open while the clock runs
  });
  const q = (sel) => page.textContent(".panel-live " + sel);
  const laps = () => page.$$eval(".panel-live .sw-lap-row", (els) => els.map((e) => [...e.children].map((c) => c.textContent)));
  assert.deepEqual([await q(".sw-time"), await q(".sw-start")], ["0:00.00", "Start"]);

  await page.click(".panel-live .sw-start");
  assert.equal(await q(".sw-start"), "Pause");
  await run(page, 1_500);
  await page.click(".panel-live .sw-lap");
  await run(page, 2_250);
  await page.click(".panel-live .sw-lap");
  await page.click(".panel-live .sw-start");
  assert.deepEqual([await q(".sw-time"), await q(".sw-start")], ["0:03.75", "Resume"]);
  assert.deepEqual(await laps(), [["Lap 2", "0:02.25   0:03.75"], ["Lap 1", "0:01.50   0:01.50"]]);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.stopwatch")).laps.length), 2, "the service's own record");

  await page.click(".panel-live .sw-reset");
  await run(page, 250);
  assert.deepEqual([await q(".sw-time"), await q(".sw-start"), await laps()], ["0:00.00", "Start", []]);
});
