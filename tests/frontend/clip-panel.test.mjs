// The Clipboard history panel on the real page with the fake host: texts and images from the
// host's events, copying back, the screenshot card, saving under the copy time, forgetting, the
// feature switches and clipboard text that looks like markup.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, cards, clearCards } from "./main.helpers.mjs";

const fx = frontend();

const PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

const islandDo = (page, fn, arg) => page.evaluate(async ([f, a]) => (await import("/js/island.js"))[f](a), [fn, arg]);
const rows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".panel-clip .clip-row")].map((r) => r.querySelector(".clip-text")?.textContent ?? "image:" + r.querySelector(".clip-img-size").textContent),
  );
const panelEntries = (page) => page.evaluate(async () => (await import("/js/panels/clip.js")).default.clips.length);


test("texts: one entry per text, newest first, markup kept as text, a click copies it back", async () => {
  const { page, host } = await openMain(fx);
  const evil = '<img src=x onerror="window.__pwned=1">  and\n more';
  await host.emit("clip", "first");
  await run(page, 60_000);
  await host.emit("clip", evil);
  await host.emit("clip", "first");
  await islandDo(page, "expand", "clip");
  assert.deepEqual(await rows(page), ["first", '<img src=x onerror="window.__pwned=1"> and more']);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-clip img").length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  await page.click(".panel-clip .clip-row:nth-child(2)");
  await page.waitForFunction(() => document.querySelector(".panel-clip .clip-row:nth-child(2) .time-tag").textContent === "Copied ✓");
  assert.deepEqual((await host.invokes("clip_set")).map((c) => c.args.text), [evil]);
  await run(page, 1200);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-clip .clip-row:nth-child(2) .time-tag").textContent), "10:01");

  // Search and kind together; the empty notice says whether a filter hides everything.
  await page.fill(".panel-clip input", "zzz");
  assert.match(await page.evaluate(() => document.querySelector(".panel-clip .empty").textContent), /No matches/);
  await page.fill(".panel-clip input", "");
  await page.click('.panel-clip .seg button[data-kind="image"]');
  assert.match(await page.evaluate(() => document.querySelector(".panel-clip .empty").textContent), /No matches/);
});

test("images: a new one shows the screenshot card; the same id moves up without one; no thumb is ignored", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("clip", "text");
  await host.emit("clip-image", { id: 5, thumb: PNG, w: 1920, h: 1080 });
  await page.waitForFunction(() => document.querySelector("#island .act-title")?.textContent === "Screenshot copied");
  const shot = (await cards(page)).find((c) => c.key === "clip-shot");
  assert.equal(shot.sub, "1920 × 1080 · saved in Clipboard");
  await host.emit("clip", "later");
  await clearCards(page);
  await host.emit("clip-image", { id: 5, thumb: null, w: 1920, h: 1080 });
  await host.emit("clip-image", { id: 6, thumb: null, w: 10, h: 10 });
  await islandDo(page, "expand", "clip");
  assert.deepEqual(await rows(page), ["image:1920 × 1080", "later", "text"]);
  assert.deepEqual((await cards(page)).map((c) => c.key), []);

  // The card's click opens the large view of that image.
  await islandDo(page, "collapse", true);
  await host.emit("clip-image", { id: 7, thumb: PNG, w: 300, h: 200 });
  await page.waitForFunction(() => document.querySelector("#island .act-title")?.textContent === "Screenshot copied");
  await page.evaluate(async () => (await import("/js/activity.js")).currentActivity().onClick(null));
  await page.waitForFunction(() => document.querySelector(".panel-clip .clip-wrap").classList.contains("previewing"));
  assert.match(await page.evaluate(() => document.querySelector(".panel-clip .pv-info").textContent), /^300 × 200 · /);
});

test("saving names the file after the copy time and offers the shelf; a failure says why", async () => {
  const { page, host } = await openMain(fx, { rules: { clip_save_image: [{ reply: "/home/you/Pictures/zarvel notch/x.png" }, { error: "image is no longer in memory" }] } });
  await host.emit("clip-image", { id: 3, thumb: PNG, w: 4, h: 4 });
  await page.waitForFunction(() => import("/js/panels/clip.js").then((m) => m.default.clips.length === 1));
  await run(page, 65_000);
  const save = () => page.evaluate(async () => {
    const clip = (await import("/js/panels/clip.js")).default;
    await clip.saveImage(clip.clips[0]);
  });
  await save();
  assert.deepEqual((await host.invokes("clip_save_image")).map((c) => c.args), [{ id: 3, name: "Clipboard 2026-03-04 10.00.00" }]);
  const saved = (await cards(page)).at(-1);
  assert.deepEqual([saved.key, saved.title, saved.sub], ["clip-saved", "Image saved", "x.png"]);
  await host.on("file_info", { reply: [{ path: "/home/you/Pictures/zarvel notch/x.png", name: "x.png", ext: "png", size: 9, is_dir: false, exists: true, thumb: null }] });
  await page.evaluate(async () => (await import("/js/activity.js")).currentActivity().onClick("shelf"));
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.shelf") || "[]").length === 1);

  await page.evaluate(async () => (await import("/js/activity.js")).dismissActivity());
  await save();
  const failed = (await cards(page)).at(-1);
  assert.deepEqual([failed.key, failed.title, failed.sub], ["clip-err", "Couldn't save image", "image is no longer in memory"]);
});

test("deleting an image forgets it at the host, Clear forgets all, switching the feature off empties the list", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("clip-image", { id: 4, thumb: PNG, w: 4, h: 4 });
  await host.emit("clip", "t");
  await page.waitForFunction(() => import("/js/panels/clip.js").then((m) => m.default.clips.length === 2));
  await islandDo(page, "expand", "clip");
  await page.hover(".panel-clip .clip-img-row");
  await page.click('.panel-clip .clip-img-row button[title="Delete"]');
  assert.deepEqual(await rows(page), ["t"]);
  await page.click(".panel-clip .clip-clear");
  assert.deepEqual((await host.invokes("clip_forget")).map((c) => c.args.id), [4, null]);

  await host.emit("clip", "again");
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("clip", false));
  assert.equal(await panelEntries(page), 0);
  assert.deepEqual((await host.invokes("clip_forget")).map((c) => c.args.id), [4, null, null]);
  await host.emit("clip", "while off");
  assert.equal(await panelEntries(page), 0);
});
