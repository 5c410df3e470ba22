// The Misc panel in the page: a card click switches its feature and tab, "Defaults" changes only
// what differs from the defaults, and the tab cards follow the tab order both ways.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openPanel } from "./tool-panels.helpers.mjs";

const fx = frontend();

const card = (page, id) => page.locator(`.misc-card[data-key="${id}"]`);
const tabKeys = (page) => page.locator(".tabs .tab").evaluateAll((els) => els.map((el) => el.dataset.key));
const cardKeys = (page, grid) => page.locator(`.${grid} .misc-card`).evaluateAll((els) => els.map((el) => el.dataset.key));

test("clicking a card turns its feature on: the tab shows at its place, card and switch light up", async () => {
  const { page, errors } = await openPanel(fx, "misc");
  assert.equal(await card(page, "settings").count() + (await card(page, "misc").count()), 0);
  await card(page, "stocks").click();
  assert.match(await card(page, "stocks").getAttribute("class"), /\bon\b/);
  assert.match(await card(page, "stocks").locator(".switch").getAttribute("class"), /\bon\b/);
  const keys = await tabKeys(page);
  assert.ok(keys.indexOf("clip") < keys.indexOf("stocks") && keys.indexOf("stocks") < keys.indexOf("system"), keys.join());
  await card(page, "stocks").click();
  assert.equal((await tabKeys(page)).includes("stocks"), false);
  assert.deepEqual(errors, []);
});

test("Defaults emits one feature event per changed switch and restores the default order", async () => {
  const { page } = await openPanel(fx, "misc");
  await card(page, "calc").click();
  await card(page, "media").click();
  await page.evaluate(async () => {
    const { bus, reorderTabs } = await import("/js/store.js");
    reorderTabs(["live", "media", "apps"]);
    window.__events = [];
    bus.on("feature", (e) => window.__events.push("feature " + e.id + " " + e.on));
    bus.on("settings", (e) => e.key === "tabOrder" && window.__events.push("tabOrder " + JSON.stringify(e.value)));
  });
  assert.equal((await cardKeys(page, "misc-tabs"))[0], "live");
  await page.locator(".misc-defaults").click();
  assert.deepEqual(await page.evaluate(() => window.__events), ["feature media true", "feature calc false", "tabOrder []"]);
  assert.deepEqual((await cardKeys(page, "misc-tabs")).slice(0, 3), ["media", "apps", "notifs"]);
});

test("dragging a tab card to the front puts its tab first; Misc and Settings stay last, extras never move", async () => {
  const { page } = await openPanel(fx, "misc");
  const extrasBefore = await cardKeys(page, "misc-extras");
  const from = await card(page, "timer").boundingBox();
  const to = await card(page, "media").boundingBox();
  await page.mouse.move(from.x + 20, from.y + 10);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(from.x + 20 + ((to.x - from.x) * i) / 10, from.y + 10 + ((to.y - from.y) * i) / 10);
  await page.mouse.up();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.settings")).tabOrder[0] === "timer");
  const order = await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.settings")).tabOrder);
  assert.deepEqual(order.slice(-2), ["misc", "settings"]);
  assert.equal((await tabKeys(page))[0], "timer");
  assert.equal((await cardKeys(page, "misc-tabs"))[0], "timer");
  assert.deepEqual(await cardKeys(page, "misc-extras"), extrasBefore);
});
