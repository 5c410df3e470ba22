// The host's events turned into state and cards: battery warnings, full-screen hiding,
// notifications (trimming, unread, outside text kept as text), track change, OSD cards,
// Bluetooth, downloads and meetings.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, cards, cardKeys, clearCards, current, storeState, islandState, setSettings, run } from "./main.helpers.mjs";

const fx = frontend();

const sys = (battery, extra = {}) => ({ battery: { has: true, ...battery }, mic: [], cam: [], fullscreen: false, ...extra });

test("low battery: one warning at 20 %, one at 10 %, re-armed only above 25 %", async () => {
  const { page, host } = await openMain(fx);
  const steps = [
    // [percent, charging, warned level expected or null]
    [30, false, null], // first sample: replay only
    [25, false, null],
    [20, false, "20%"],
    [15, false, null],
    [10, false, "10%"],
    [5, false, null],
    [22, false, null], // 22 % does not re-arm
    [19, false, null],
    [26, false, null], // above 25 % re-arms
    [20, false, "20%"],
    [12, true, null], // charging: no warning, and re-armed
    [12, false, "12%"],
  ];
  for (const [percent, charging, expected] of steps) {
    await clearCards(page);
    await host.emit("sys", sys({ percent, charging, plugged: charging }));
    const low = (await cards(page)).filter((c) => c.key === "low-batt");
    assert.deepEqual(low.map((c) => c.right), expected ? [expected] : [], `at ${percent}% charging ${charging}`);
    await run(page, 6000);
  }
});

test("charger: plugging in shows the charging card, unplugging the disconnected one", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("sys", sys({ percent: 100, charging: false, plugged: false }));
  await host.emit("sys", sys({ percent: 100, charging: true, plugged: true }));
  await run(page, 1000); // unplugged while the charging card is still up: it is updated in place
  await host.emit("sys", sys({ percent: 99, charging: false, plugged: false }));
  const all = await cards(page);
  assert.deepEqual(all.map((c) => [c.key, c.title, c.sub, c.right]), [
    ["charge", "Charging", "Battery full", "100%"],
    ["charge", "Charger disconnected", null, "99%"],
  ]);

  await setSettings(page, { chargeAnim: false });
  await clearCards(page);
  await run(page, 4000);
  await host.emit("sys", sys({ percent: 80, charging: true, plugged: true }));
  assert.deepEqual(await cardKeys(page), []);
});

test("full screen hides the island only from the second sample on, and not over a sticky card", async () => {
  const { page, host } = await openMain(fx);
  const hidden = async () => (await islandState(page)).hidden;
  const fs = (on) => host.emit("sys", sys({ percent: 80 }, { fullscreen: on }));

  await fs(true);
  assert.equal(await hidden(), false);
  await fs(true);
  assert.equal(await hidden(), true);
  await fs(false);
  assert.equal(await hidden(), false);

  await fs(true);
  await page.evaluate(async () => (await import("/js/store.js")).bus.emit("timer-done", { kind: "countdown", total: 60000 }));
  await fs(true);
  assert.equal(await hidden(), false, "a sticky alarm keeps the island visible");

  await page.evaluate(async () => (await import("/js/activity.js")).dismissActivity());
  await fs(true);
  assert.equal(await hidden(), true);
  await setSettings(page, { hideFullscreen: false });
  await fs(true);
  assert.equal(await hidden(), false);
});

const notif = (id, extra = {}) => ({ id, app: "Chat", title: "Title " + id, body: "Body " + id, ...extra });

test("notifications: newest first, cut to 40 and stored without the icon; unread and the tab dot", async () => {
  const { page, host } = await openMain(fx);
  const png = "data:image/png;base64,iVBORw0KGgo=";
  for (let i = 1; i <= 41; i++) await host.emit("notif", notif(i, i === 41 ? { icon: png } : {}));
  const list = await storeState(page, "notifications");
  assert.equal(list.length, 40);
  assert.equal(list[0].id, 41);
  assert.equal(list.at(-1).id, 2);
  assert.ok(!("icon" in list[0]));
  assert.equal(typeof list[0].at, "number");
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.notifications")));
  assert.deepEqual(stored.map((n) => n.id), list.map((n) => n.id));
  assert.equal(await storeState(page, "unread"), 41);
  assert.equal(await page.evaluate(() => !!document.querySelector('.tab[data-key="notifs"] .tab-dot')), true);

  await page.evaluate(async () => {
    const { state, bus } = await import("/js/store.js");
    state.unread = 0;
    bus.emit("unread");
  });
  assert.equal(await page.evaluate(() => !!document.querySelector('.tab[data-key="notifs"] .tab-dot')), false);
});

test("a notification whose texts are markup shows them as text and runs nothing", async () => {
  const { page, host } = await openMain(fx);
  const evil = '<img src=x onerror="window.__pwned=1">';
  await host.emit("notif", { id: 7, app: '<b onmouseover="window.__pwned=2">Ev</b>', title: evil, body: evil });
  await run(page, 50);
  const card = await page.evaluate(() => {
    const act = document.querySelector("#island .layer.activity .act");
    return {
      title: act.querySelector(".act-title").textContent,
      sub: act.querySelector(".act-sub").textContent,
      right: act.querySelector(".act-right").textContent,
      letter: act.querySelector(".act-icon").textContent,
      elements: act.querySelectorAll("img, b").length,
      pwned: window.__pwned ?? null,
    };
  });
  assert.deepEqual(card, {
    title: evil,
    sub: evil,
    right: '<b onmouseover="window.__pwned=2">Ev</b>',
    letter: "<",
    elements: 0,
    pwned: null,
  });
});

test("notification card: preview or not, logo or initial, and a click opens the notifications tab", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("notif", { id: 1, app: "", title: "Hi", body: "" });
  let c = (await cards(page)).at(-1);
  assert.equal(c.sub, "");
  assert.equal(await page.evaluate(() => document.querySelector("#island .act-icon").textContent), "?");

  await setSettings(page, { notifPreview: false });
  await host.emit("notif", { id: 2, app: "mail", title: "Hi", body: "secret" });
  c = (await cards(page)).at(-1);
  assert.equal(c.sub, "New message from mail");
  assert.equal(c.right, "mail");

  const png = "data:image/png;base64,iVBORw0KGgo=";
  await host.emit("notif", { id: 3, app: "Chat", title: "Hi", body: "b", icon: png });
  c = (await cards(page)).at(-1);
  assert.match(c.cls, /has-logo/);
  assert.equal(await page.evaluate(() => document.querySelector("#island .act-icon img")?.getAttribute("src")), png);

  await page.mouse.click(360, 30);
  assert.equal((await islandState(page)).mode, "expanded");
  assert.match(await page.evaluate(() => document.querySelector("#island .panel.on").className), /panel-notifs/);

  await setSettings(page, { notifShow: false });
  await page.evaluate(async () => (await import("/js/island.js")).collapse(true));
  await clearCards(page);
  await host.emit("notif", { id: 4, app: "Chat", title: "quiet", body: "" });
  assert.deepEqual(await cardKeys(page), []);
  assert.equal((await storeState(page, "notifications"))[0].title, "quiet");
});

test("track card: only for a real change of key while playing, decided 500 ms later", async () => {
  const { page, host } = await openMain(fx);
  const media = (key, extra = {}) => ({ has: true, playing: true, title: "T " + key, artist: "A", key, ...extra });
  await host.emit("media", media("a"));
  await host.emit("media", media("b"));
  await run(page, 499);
  assert.deepEqual(await cardKeys(page), []);
  await run(page, 1);
  assert.deepEqual((await cards(page)).map((c) => [c.key, c.title, c.sub]), [["track", "T b", "A"]]);

  await clearCards(page);
  await run(page, 4000);
  await host.emit("media", media("c"));
  await run(page, 200);
  await host.emit("media", media("b")); // undone within 500 ms: the first timer sees another key
  await run(page, 300);
  const keys = await cardKeys(page);
  await run(page, 300);
  assert.deepEqual(keys, []);
  assert.equal((await cards(page)).length, 1, "the second change shows its own card");

  await clearCards(page);
  await run(page, 4000);
  await host.emit("media", media("d", { playing: false }));
  await run(page, 600);
  assert.deepEqual(await cardKeys(page), []);
});

test("volume, microphone and brightness cards from the second payload on", async () => {
  const { page, host } = await openMain(fx);
  const vol = (level, muted, mic_muted) => ({ available: true, level, muted, has_mic: true, mic_muted });
  await host.emit("volume", vol(0.5, false, false));
  await host.emit("volume", vol(0.503, false, false));
  assert.deepEqual(await cardKeys(page), []);
  await host.emit("volume", vol(0.3, false, false));
  await host.emit("volume", vol(0.3, true, false));
  await host.emit("volume", vol(0.3, true, true));
  const all = await cards(page);
  assert.deepEqual(all.map((c) => [c.key, c.title, c.right]), [
    ["osd-volume", "Volume", "30"],
    ["osd-volume", "Muted", "0"],
    ["osd-mic", "Microphone muted", null],
  ]);
  await run(page, 2000);
  await clearCards(page);
  await setSettings(page, { osdVolume: false });
  await host.emit("volume", vol(0.9, true, false));
  assert.deepEqual(await cardKeys(page), ["osd-mic"]);

  await run(page, 2000);
  await clearCards(page);
  await host.emit("brightness", { supported: true, value: 40 });
  await host.emit("brightness", { supported: true, value: 40 });
  await host.emit("brightness", { supported: true, value: 55 });
  assert.deepEqual((await cards(page)).map((c) => [c.key, c.right]), [["osd-bright", "55"]]);
});

test("Bluetooth: a card per newly connected device, none for the replayed list", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("bt", { devices: ["Keyboard"] });
  await host.emit("bt", { devices: ["<i>Buds</i>", "Keyboard"] });
  await run(page, 3000);
  await host.emit("bt", { devices: ["<i>Buds</i>", "Keyboard", "Mouse"] });
  const all = await cards(page);
  assert.deepEqual(all.map((c) => [c.key, c.sub]), [["bt-<i>Buds</i>", "<i>Buds</i>"], ["bt-Mouse", "Mouse"]]);
  assert.equal(await page.evaluate(() => document.querySelectorAll("#island .act i").length), 0);
});

test("download card: only its Open button opens the file; the tray button shelves it", async () => {
  const { page, host } = await openMain(fx);
  const done = { name: "setup.exe", path: "C:\\Users\\me\\Downloads\\setup.exe" };
  const click = (sel) => page.evaluate((s) => document.querySelector(s).click(), sel);

  await host.emit("download-done", done);
  assert.deepEqual((await cards(page)).map((c) => [c.title, c.sub]), [["Download complete", "setup.exe"]]);
  await click("#island .act .act-text");
  assert.equal(await current(page), null, "a stray click dismisses the card");
  assert.deepEqual(await host.invokes("open_path"), [], "and opens nothing");

  await host.emit("download-done", done);
  await click('#island .act [data-act="open"]');
  assert.deepEqual((await host.invokes("open_path")).map((i) => i.args), [{ path: done.path }]);

  await setSettings(page, { downloadActivity: false });
  await clearCards(page);
  await host.emit("download-done", done);
  assert.deepEqual(await cardKeys(page), []);
});

test("meeting card once per app change and not again within 90 s; camera card without a meeting app", async () => {
  const { page, host } = await openMain(fx, { storage: { "zarvel.settings": JSON.stringify({ settingsVersion: 3, meetingMode: true }) } });
  const s = (mic, cam = []) => host.emit("sys", sys({ percent: 80, charging: true, plugged: true }, { mic, cam }));
  await s([]);
  await s(["Zoom"]);
  let all = await cards(page);
  assert.deepEqual(all.map((c) => [c.key, c.title]), [["meeting", "Zoom is using your mic"]]);
  await page.evaluate(() => document.querySelector('#island .act [data-act="mute"]').click());
  assert.deepEqual((await host.invokes("meeting_action")).map((i) => i.args), [{ appName: "Zoom", action: "mute" }]);

  await clearCards(page);
  await s([]);
  await s(["Zoom"]);
  assert.deepEqual(await cardKeys(page), [], "within 90 s of the last Zoom card");
  await run(page, 90000);
  await s([]);
  await s(["Zoom"]);
  assert.deepEqual(await cardKeys(page), ["meeting"]);

  await run(page, 7000);
  await clearCards(page);
  await s([]);
  await s([], ["cheese"]);
  all = await cards(page);
  assert.deepEqual(all.map((c) => [c.key, c.sub]), [["cam", "Camera"]]);
});

// The service's own state object travels with "update"; the card's buttons read it too.
const updateState = (page, fields) =>
  page.evaluate(async (f) => {
    const { update } = await import("/js/services/updates.js");
    Object.assign(update, f);
    (await import("/js/store.js")).bus.emit("update", update);
  }, fields);
const latest = { version: "2.0.0", notes: [], page: "https://example.org/download" };
const halfway = { stage: "download", done: 1048576, total: 2097152 };

test("update progress card, then the failure card replaces it under the same key with no bar", async () => {
  const { page, host } = await openMain(fx);
  const emit = (name, payload) => page.evaluate(async ([n, p]) => (await import("/js/store.js")).bus.emit(n, p), [name, payload]);
  const bar = () => page.evaluate(() => document.querySelector("#island .act .act-bar i")?.style.width ?? null);
  const setUpdate = (fields) => updateState(page, fields);
  await setUpdate({ status: "installing", latest, progress: halfway });
  let c = (await cards(page)).at(-1);
  assert.deepEqual([c.key, c.title, c.sub, c.right], ["update-progress", "Downloading v2.0.0", "1.0 MB of 2.0 MB", "50%"]);
  assert.equal(await bar(), "50%");
  await page.evaluate(() => document.querySelector("#island .act .act-text").click());
  assert.equal((await current(page)).key, "update-progress", "a click keeps the progress card");

  await setUpdate({ progress: { stage: "verify", done: 0, total: 0 } });
  c = (await cards(page)).at(-1);
  assert.deepEqual([c.title, c.right], ["Checking the download…", null]);
  assert.match(c.cls, /busy/);

  await emit("update-failed", "checksum mismatch");
  c = (await cards(page)).at(-1);
  assert.deepEqual([c.key, c.title, c.sub], ["update-progress", "Update failed", "Checksum mismatch"]);
  assert.match(c.cls, /wrap2/);
  assert.doesNotMatch(c.cls, /busy/);
  assert.equal(await bar(), null);
  await page.evaluate(() => document.querySelector('#island .act [data-act="site"]').click());
  assert.equal(await current(page), null, "the failure card goes on a click");
  assert.deepEqual((await host.invokes("open_url")).map((i) => i.args), [{ url: "https://example.org/download" }]);
});

test("a retry's progress card keeps nothing of the failure card it replaces, its click action least of all", async () => {
  const { page } = await openMain(fx);
  await updateState(page, { status: "installing", latest, progress: halfway });
  await page.evaluate(async () => (await import("/js/store.js")).bus.emit("update-failed", "network down"));
  await updateState(page, { progress: halfway });
  const c = (await cards(page)).at(-1);
  assert.deepEqual([c.key, c.title, c.sub, c.right], ["update-progress", "Downloading v2.0.0", "1.0 MB of 2.0 MB", "50%"]);
  assert.doesNotMatch(c.cls, /wrap2/);

  await page.evaluate(() => document.querySelector("#island .act .act-text").click());
  assert.equal((await current(page)).key, "update-progress", "a click keeps the progress card");
  assert.equal((await islandState(page)).mode, "activity", "and opens no Settings");
});

test("alarm and reminder chimes ring again only while their card stays, the alarm ten times at most", async () => {
  const { page } = await openMain(fx);
  // A silent audio context that counts tones: a chime of n rings is 2n tones.
  await page.evaluate(() => {
    window.__tones = 0;
    const param = { setValueAtTime() {}, linearRampToValueAtTime() {}, exponentialRampToValueAtTime() {} };
    window.AudioContext = class {
      currentTime = 0;
      destination = {};
      createOscillator() {
        window.__tones += 1;
        return { frequency: {}, connect: (g) => g, start() {}, stop() {} };
      }
      createGain() {
        const g = { gain: param, connect: () => g };
        return g;
      }
    };
  });
  const tones = () => page.evaluate(() => window.__tones);
  const emit = (name, payload) => page.evaluate(async ([n, p]) => (await import("/js/store.js")).bus.emit(n, p), [name, payload]);

  await emit("timer-done", { kind: "countdown", total: 60000 });
  assert.equal(await tones(), 6);
  await run(page, 3200);
  assert.equal(await tones(), 10);
  await run(page, 3200 * 12);
  assert.equal(await tones(), 6 + 10 * 4, "ten repeats, then silence");
  await page.evaluate(() => document.querySelector("#island .act .act-text").click());

  await emit("reminder-due", { id: 3, title: "Stretch", repeat: "none" });
  assert.equal(await tones(), 52);
  await run(page, 4000);
  assert.equal(await tones(), 56);
  await page.evaluate(() => document.querySelector('#island .act [data-act="done"]').click());
  assert.equal(await current(page), null);
  await run(page, 4000 * 3);
  assert.equal(await tones(), 56, "the card is gone: no more rings");
});
