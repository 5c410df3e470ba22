// The System panel on the real page with the fake host: the costly readings asked for only while
// shown, gauges and lists from the host's state, outside names as text, the volume slider's
// throttle and focus rule, the meeting buttons and the meeting error card.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, cards } from "./main.helpers.mjs";

const fx = frontend();

const islandDo = (page, fn, arg) => page.evaluate(async ([f, a]) => (await import("/js/island.js"))[f](a), [fn, arg]);
const text = (page, sel) => page.evaluate((s) => document.querySelector(".panel-system " + s).textContent, sel);

const sample = (extra = {}) => ({
  cpu: 12.4, gpu: null, temp: null, ram_used: 0, ram_total: 0, net_rx: 2048, net_tx: 0, app: "Code",
  battery: { has: true, charging: false, plugged: false, percent: 76, secs_left: -1 }, mic: [], cam: [], ...extra,
});

test("sys_detail is on exactly while the panel is shown", async () => {
  const { page, host } = await openMain(fx);
  await islandDo(page, "expand", "system");
  await islandDo(page, "collapse", true);
  await islandDo(page, "expand", "system");
  await islandDo(page, "expand", "notes");
  const detail = (await host.invokes("sys_detail")).map((c) => c.args.on);
  assert.deepEqual(detail, [true, false, true, false]);
});

test("readings: missing sensors, unknown memory, battery without time left, names as text", async () => {
  const { page, host } = await openMain(fx);
  const evil = '<img src=x onerror="window.__pwned=1">';
  await host.emit("bt", { devices: [evil, "Buds"] });
  await host.emit("notif-status", { available: false, reason: "denied" });
  await host.emit("sys", sample({ mic: [evil], app: evil }));
  await islandDo(page, "expand", "system");
  await host.emit("sys", sample({ mic: [evil], app: evil }));

  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll(".panel-system .gauge")].map((g) => [g.querySelector(".v").textContent, g.querySelector(".x").textContent])),
    [["12%", ""], ["–", ""], ["–", ""], ["–", "not available"]],
  );
  assert.equal(await text(page, ".sys-bt"), evil + ", Buds");
  assert.match(await page.evaluate(() => document.querySelector(".panel-system").textContent), /Microphone● <img src=x/);
  assert.match(await page.evaluate(() => document.querySelector(".panel-system").textContent), /Active app<img/);
  assert.match(await page.evaluate(() => document.querySelector(".panel-system").textContent), /Battery76% /);
  assert.doesNotMatch(await page.evaluate(() => document.querySelector(".panel-system").textContent), /min|charging/);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-system img").length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(
    await page.evaluate(() => {
      const line = [...document.querySelectorAll(".panel-system .kv")].find((k) => k.textContent.startsWith("Notifications"));
      return [line.textContent, line.title];
    }),
    ["NotificationsUnavailable", "denied"],
  );
});

test("dragging the volume sends at most one level per 60 ms, the last one always; the host does not fight the drag", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("volume", { available: true, level: 0.3, muted: false, has_mic: false, mic_muted: false });
  await islandDo(page, "expand", "system");
  await page.focus(".panel-system .slider");
  const drag = (v) =>
    page.evaluate((x) => {
      const s = document.querySelector(".panel-system .slider");
      s.value = x;
      s.dispatchEvent(new Event("input"));
    }, v);
  await drag(40);
  await run(page, 20);
  await drag(50);
  await run(page, 20);
  await drag(60);
  await host.emit("volume", { available: true, level: 0.1, muted: false, has_mic: false, mic_muted: false });
  assert.equal(await page.evaluate(() => document.querySelector(".panel-system .slider").value), "60");
  await run(page, 100);
  const sent = await host.invokes("volume_set");
  assert.deepEqual(sent.map((c) => c.args.level), [0.4, 0.6]);
  assert.ok(sent[1].at - sent[0].at >= 60);

  // Without the focus, the host's level shows; a muted speaker reads 0.
  await page.evaluate(() => document.activeElement.blur());
  await host.emit("volume", { available: true, level: 0.8, muted: true, has_mic: false, mic_muted: false });
  assert.equal(await page.evaluate(() => document.querySelector(".panel-system .slider").value), "0");
});

test("meeting buttons follow the microphone and the meeting app; a failed shortcut shows its card", async () => {
  const { page, host } = await openMain(fx);
  await islandDo(page, "expand", "system");
  const buttons = () => page.evaluate(() => [...document.querySelectorAll(".panel-system .sys-meeting button")].map((b) => b.textContent.trim()));
  await host.emit("volume", { available: true, level: 0.5, muted: false, has_mic: false, mic_muted: false });
  await host.emit("sys", sample());
  assert.deepEqual(await buttons(), []);
  await host.emit("sys", sample({ mic: ["Discord"] }));
  assert.deepEqual(await buttons(), ["Mute in Discord"]);
  await host.emit("volume", { available: true, level: 0.5, muted: false, has_mic: true, mic_muted: true });
  await host.emit("sys", sample({ cam: ["Zoom"] }));
  assert.deepEqual(await buttons(), ["Mic muted", "Mute in Zoom", "End call"]);

  await host.on("meeting_action", { error: "meeting window not found" });
  await islandDo(page, "collapse", true);
  await page.evaluate(async () => (await import("/js/panels/system.js")).meetingAction("Zoom", "end"));
  assert.deepEqual((await cards(page)).map((c) => [c.key, c.title, c.sub]).at(-1), ["meet-err", "Failed", "meeting window not found"]);
});
