// The Notifications panel on the real page with the fake host: the empty state per listener state,
// rows with logo or initial, deleting by identity, "Clear all", the unread reset and outside text.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, storeState } from "./main.helpers.mjs";

const fx = frontend();

const open = (page) => page.evaluate(async () => (await import("/js/island.js")).expand("notifs"));
const panelText = (page) => page.evaluate(() => document.querySelector(".panel-notifs").textContent);
const rows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".panel-notifs .item")].map((r) => ({
      title: r.querySelector("b").textContent,
      second: r.querySelector(".notif-body").textContent,
      badge: r.querySelector(".notif-badge").textContent,
      logo: !!r.querySelector(".notif-badge img.app-logo"),
    })),
  );

test("the empty list explains the listener's state", async () => {
  const { page, host } = await openMain(fx);
  await open(page);
  const cases = [
    [null, "Waiting for notification access…"],
    [{ available: false, reason: "Access to notifications was denied" }, "Access to notifications was denied"],
    [{ available: true, reason: "" }, "New notifications will show up here."],
  ];
  for (const [status, reason] of cases) {
    if (status) await host.emit("notif-status", status);
    const text = await panelText(page);
    assert.match(text, /No notifications yet/);
    assert.ok(text.includes(reason), text);
  }
  assert.equal(await page.evaluate(() => document.querySelector(".panel-notifs .btn").hidden), true);
});

test("rows: newest first, initial or remembered logo, app name when there is no body, markup as text", async () => {
  const { page, host } = await openMain(fx);
  const evil = '<img src=x onerror="window.__pwned=1">';
  await host.emit("notif", { id: 1, app: "chat", title: "Hi", body: "" });
  await host.emit("notif", { id: 2, app: evil, title: evil, body: evil });
  await open(page);
  const list = await rows(page);
  assert.deepEqual(list, [
    { title: evil, second: evil, badge: "<", logo: false },
    { title: "Hi", second: "chat", badge: "C", logo: false },
  ]);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-notifs img").length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  // A logo remembered later replaces the initial in the open list at once.
  const png =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  await page.evaluate(async (url) => (await import("/js/appcolors.js")).rememberIcon("chat", url), png);
  await page.waitForFunction(() => !!document.querySelector(".panel-notifs .item:last-child .notif-badge img.app-logo"));
});

test("deleting removes exactly that row after it slid out; Clear all empties and stores", async () => {
  const { page, host } = await openMain(fx);
  for (let id = 1; id <= 3; id++) await host.emit("notif", { id, app: "Chat", title: "Same", body: "" });
  await open(page);
  await page.hover(".panel-notifs .item:nth-child(2)");
  await page.click(".panel-notifs .item:nth-child(2) .act-btns button");
  assert.equal(await page.evaluate(() => document.querySelector(".panel-notifs .item:nth-child(2)").classList.contains("leaving")), true);
  await run(page, 180);
  assert.deepEqual((await storeState(page, "notifications")).map((n) => n.id), [3, 1]);
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.notifications")).map((n) => n.id)), [3, 1]);

  await page.click(".panel-notifs .btn");
  assert.deepEqual(await storeState(page, "notifications"), []);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.notifications")), "[]");
  assert.match(await panelText(page), /No notifications yet/);
});

test("opening the panel clears the unread count; only the newest 40 are listed", async () => {
  const { page, host } = await openMain(fx);
  for (let id = 1; id <= 45; id++) await host.emit("notif", { id, app: "Chat", title: "T" + id, body: "b" });
  assert.equal(await storeState(page, "unread"), 45);
  await open(page);
  assert.equal(await storeState(page, "unread"), 0);
  assert.equal(await page.evaluate(() => !!document.querySelector('.tab[data-key="notifs"] .tab-dot')), false);
  const list = await rows(page);
  assert.equal(list.length, 40);
  assert.deepEqual([list[0].title, list[39].title], ["T45", "T6"]);
});

test("a notification's picture shows whole in its badge, as on its card", async () => {
  const { page, host } = await openMain(fx);
  // Larger than the badge, as the desktop's pictures are: a crop would show only its top-left part.
  const picture = await page.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = c.height = 96;
    c.getContext("2d").fillRect(0, 0, 96, 96);
    return c.toDataURL("image/png");
  });
  await host.emit("notif", { id: 1, app: "Chat", title: "Hi", body: "there", icon: picture });
  const cases = [
    ["the card", "#island .act .act-icon", async () => {}],
    ["the Notifications tab", ".panel-notifs .notif-badge", () => open(page)],
  ];
  for (const [where, box, show] of cases) {
    await show();
    const img = `${box} img.app-logo`;
    await page.waitForFunction((sel) => document.querySelector(sel)?.complete && document.querySelector(sel).naturalWidth > 0, img);
    const [b, i] = await page.evaluate(([bs, is]) => [bs, is].map((s) => document.querySelector(s).getBoundingClientRect().toJSON()), [box, img]);
    const inside = i.left >= b.left && i.top >= b.top && i.right <= b.right && i.bottom <= b.bottom;
    assert.ok(inside && i.width >= b.width / 2, `${where}: picture ${JSON.stringify(i)} in box ${JSON.stringify(b)}`);
  }
});
