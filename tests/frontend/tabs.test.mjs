// The tab bar of the expanded island: order, visibility by feature, crowding, the saved tab,
// dots and drag reordering.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();

const ALL_ON = { media: true, apps: true, notifs: true, shelf: true, timer: true, todo: true, notes: true, clip: true, calc: true, reminders: true, stocks: true, stats: true, system: true, live: true };

const withSettings = (s) => ({ storage: { "zarvel.settings": JSON.stringify({ settingsVersion: 3, ...s }) } });

function bar(page) {
  return page.evaluate(() => {
    const head = document.querySelector("#island .exp-head");
    return {
      tabs: [...head.querySelectorAll(".tabs .tab")].map((t) => t.dataset.key),
      on: head.querySelector(".tab.on")?.dataset.key ?? null,
      crowded: head.classList.contains("crowded"),
      very: head.classList.contains("very-crowded"),
      clock: head.querySelector(".head-clock").textContent,
      sections: [...document.querySelectorAll("#island .panels .panel")].map((s) => s.className),
      savedTab: JSON.parse(localStorage.getItem("zarvel.tab")),
    };
  });
}

// Expands and waits for the layer's grow-in transition, so that boxes are final.
async function expand(page) {
  await page.evaluate(async () => (await import("/js/island.js")).expand());
  await transitionsDone(page);
}

test("default tabs: the switched-on panels in the default order, each mounted once, the saved tab opened", async () => {
  const { page, errors } = await openMain(fx);
  const b = await bar(page);
  assert.deepEqual(b.tabs, ["media", "apps", "notifs", "shelf", "timer", "todo", "notes", "clip", "system", "misc", "settings"]);
  assert.equal(b.on, "media");
  assert.equal(b.sections.length, 11);
  assert.ok(b.sections.every((c) => /^panel panel-\w+/.test(c)));
  assert.equal(b.savedTab, "media");
  const tab = await page.evaluate(() => {
    const t = document.querySelector('.tab[data-key="notifs"]');
    return { title: t.title, svg: !!t.querySelector("svg") };
  });
  assert.deepEqual(tab, { title: "Notifications · drag to reorder", svg: true });
  assert.deepEqual(errors, []);
});

test("crowding: more than 10 tabs is crowded, more than 14 very crowded; the clock drops the date", async () => {
  const cases = [
    // features switched off (on top of every feature on), tabs, crowded, very crowded
    [["clip", "system", "live", "stats", "stocks", "reminders"], 10, false, false],
    [["live", "stats", "stocks", "reminders"], 12, true, false],
    [[], 16, true, true],
  ];
  for (const [off, count, crowded, very] of cases) {
    const features = { ...ALL_ON };
    for (const id of off) features[id] = false;
    const { page, context } = await openMain(fx, { ...withSettings({ features }), clock: { time: "2026-03-04T09:05:00" } });
    await expand(page);
    const b = await bar(page);
    assert.equal(b.tabs.length, count);
    assert.equal(b.crowded, crowded, `${count} tabs crowded`);
    assert.equal(b.very, very, `${count} tabs very crowded`);
    assert.equal(b.clock, crowded ? "09:05" : "Wed, Mar 4  09:05");
    if (very) {
      const w = await page.evaluate(() => document.querySelector(".tab").offsetWidth);
      assert.equal(w, 24);
    }
    await context.close();
  }
});

test("a stored order is followed; a saved tab whose feature is off opens the first visible tab", async () => {
  const { page } = await openMain(fx, {
    storage: {
      "zarvel.settings": JSON.stringify({ settingsVersion: 3, tabOrder: ["settings", "calc", "notes"] }),
      "zarvel.tab": JSON.stringify("calc"),
    },
  });
  const b = await bar(page);
  assert.deepEqual(b.tabs.slice(0, 3), ["settings", "notes", "media"]);
  assert.equal(b.on, "settings");
  assert.equal(b.savedTab, "settings");
});

test("switching a feature on mounts its panel once, at its place; off detaches it; the dot waits for the mount", async () => {
  const { page } = await openMain(fx);
  await page.evaluate(async () => {
    const { PANELS } = await import("/js/panels/index.js");
    const calc = PANELS.find((p) => p.id === "calc");
    window.__calls = [];
    for (const hook of ["mount", "enable", "disable", "show", "hide"]) {
      const orig = calc[hook];
      calc[hook] = function (...a) {
        window.__calls.push(hook);
        return orig && orig.apply(this, a);
      };
    }
    (await import("/js/panels/index.js")).setTabDot("calc", true);
  });
  const feature = (on) => page.evaluate(async (v) => (await import("/js/store.js")).setFeature("calc", v), on);

  await feature(true);
  let b = await bar(page);
  assert.deepEqual(b.tabs.slice(7, 10), ["clip", "calc", "system"]);
  assert.equal(await page.evaluate(() => !!document.querySelector('.tab[data-key="calc"] .tab-dot')), true);
  await feature(false);
  b = await bar(page);
  assert.ok(!b.tabs.includes("calc"));
  assert.equal(await page.evaluate(() => document.querySelector(".panel-calc").hidden), true);
  await feature(true);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-calc").length), 1);
  assert.deepEqual(await page.evaluate(() => window.__calls), ["mount", "enable", "disable", "enable"]);
});

test("only the current panel is laid out; a switch fades the old one out before it leaves layout and fades the new one in", async () => {
  const { page } = await openMain(fx);
  // Which sections have a box, and which are in a transition, by panel id.
  // Read in the page, in the same task as the switch when there is one, so
  // the fades are seen however slowly the machine answers.
  const boxes = (switchTo) =>
    page.evaluate(async (tab) => {
      if (tab) (await import("/js/panels/index.js")).openTab(tab);
      return [...document.querySelectorAll("#island .panels .panel")].map((s) => ({
        id: s.className.match(/panel-(\S+)/)[1],
        box: s.getClientRects().length > 0,
        fading: s.getAnimations().some((a) => a instanceof CSSTransition && a.transitionProperty === "opacity"),
      }));
    }, switchTo);
  const ids = (list, key) => list.filter((s) => s[key]).map((s) => s.id);
  assert.deepEqual(ids(await boxes(), "box"), ["media"], "at rest the other panels take no layout");

  await expand(page);
  const during = await boxes("notes");
  assert.deepEqual(ids(during, "box"), ["media", "notes"], "the old panel stays while it fades out");
  assert.deepEqual(ids(during, "fading"), ["media", "notes"], "both fade: out and in");
  await transitionsDone(page);
  assert.deepEqual(ids(await boxes(), "box"), ["notes"]);
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector(".panel-notes")).opacity), "1");
});

test("switching off the current panel hides and disables it and opens the first visible tab", async () => {
  const { page } = await openMain(fx);
  await expand(page);
  await page.evaluate(async () => {
    const { openTab, PANELS } = await import("/js/panels/index.js");
    openTab("notes");
    const notes = PANELS.find((p) => p.id === "notes");
    window.__calls = [];
    notes.hide = () => window.__calls.push("hide");
    notes.disable = () => window.__calls.push("disable");
    (await import("/js/store.js")).setFeature("notes", false);
  });
  const b = await bar(page);
  assert.deepEqual(await page.evaluate(() => window.__calls), ["hide", "disable"]);
  assert.equal(b.on, "media");
  assert.equal(b.savedTab, "media");
});

test("dragging a tab stores the new order of the visible tabs and does not open it", async () => {
  const { page } = await openMain(fx);
  await expand(page);
  const box = async (key) => page.evaluate((k) => {
    const r = document.querySelector(`.tab[data-key="${k}"]`).getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, key);
  const from = await box("apps");
  const to = await box("shelf");
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 8, from.y);
  await page.mouse.move(to.x + 4, to.y);
  await page.mouse.up();
  await run(page, 500);
  const order = await page.evaluate(async () => (await import("/js/store.js")).settings.tabOrder);
  assert.deepEqual(order.slice(0, 5), ["media", "notifs", "shelf", "apps", "timer"]);
  const b = await bar(page);
  assert.deepEqual(b.tabs.slice(0, 5), ["media", "notifs", "shelf", "apps", "timer"]);
  assert.equal(b.on, "media");
});
