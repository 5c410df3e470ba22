// The Screen time panel on the real page with the fake host and the fake clock: the list per
// range (names, times, bars, tooltips, letter tiles, names as text), the stored range, the quiet
// repaint at most every 15 s, the week chart and its footer, the two-click reset, and the
// icons asked of the host twelve at a time, and again a minute after a failed or short answer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, fadesIn } from "./main.helpers.mjs";

const fx = frontend();
const NOW = Date.parse("2026-03-04T10:00:00"); // a Wednesday, the harness's clock
const DAY = 86_400_000;
const MARKUP = '<img src=x onerror="window.__pwned=1">';
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

// The local day key n days before the clock's time, as the service writes it.
function key(n) {
  const d = new Date(NOW - n * DAY);
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((v) => String(v).padStart(2, "0")).join("-");
}

async function openStats({ usage = {}, paths = {}, storage = {}, ...opts } = {}) {
  const env = await openMain(fx, {
    storage: {
      "zarvel.settings": JSON.stringify({ city: "", features: { stats: true } }),
      "zarvel.appStats": JSON.stringify(usage),
      "zarvel.appStatsPaths": JSON.stringify(paths),
      ...storage,
    },
    ...opts,
  });
  await env.page.evaluate(async () => {
    const { expand, togglePin } = await import("/js/island.js");
    expand("stats");
    togglePin(true); // no pointer here: pinned, the island stays open while the clock runs
  });
  return env;
}

const rows = (page) =>
  page.$$eval(".panel-stats .stats-row", (els) =>
    els.map((e) => [e.querySelector(".stats-name").textContent, e.querySelector(".stats-time").textContent, Math.round(parseFloat(e.querySelector(".stats-fill").style.width) * 10) / 10, e.title]),
  );
const text = (page, sel) => page.textContent(".panel-stats " + sel);

test("the list per range: times, bars, tooltips and letter tiles; the range stored; repaints at most every 15 s", async () => {
  const usage = {
    [key(0)]: { code: 3660, firefox: 600, [MARKUP]: 30 },
    [key(3)]: { code: 7200, spotify: 1800 },
    [key(29)]: { steam: 36_000 },
    [key(30)]: { old: 99_999 },
  };
  const { page, host } = await openStats({ usage, paths: { code: "/usr/bin/code" } });
  assert.deepEqual(await rows(page), [
    ["VS Code", "1h 1m", 100, "/usr/bin/code"],
    ["Firefox", "10m", 16.4, "firefox"],
    [MARKUP, "30s", 2, MARKUP],
  ]);
  assert.equal(await text(page, ".stats-total"), "1h 11m total");
  assert.deepEqual(await page.$$eval(".panel-stats .stats-ic", (els) => els.map((e) => e.textContent)), ["V", "F", "<"]);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-stats img")), null, "names are text");

  const marked = () => page.$$eval(".panel-stats .stats-range.on", (els) => els.map((e) => e.textContent));
  await page.click(".panel-stats .stats-range[data-days='7']");
  assert.deepEqual((await rows(page)).map((r) => r.slice(0, 2)), [["VS Code", "3h 1m"], ["Spotify", "30m"], ["Firefox", "10m"], [MARKUP, "30s"]]);
  assert.deepEqual(await marked(), ["7 days"]);
  await page.click(".panel-stats .stats-range[data-days='30']");
  assert.deepEqual((await rows(page)).map((r) => r[0]), ["Steam", "VS Code", "Spotify", "Firefox", MARKUP], "30 day keys, the 31st left out");
  assert.equal(await text(page, ".stats-total"), "13h 41m total");

  // The range already shown repaints nothing: the same row nodes stay.
  await page.evaluate(() => (document.querySelector(".panel-stats .stats-row").__seen = true));
  await page.click(".panel-stats .stats-range[data-days='30']");
  assert.equal(await page.evaluate(() => document.querySelector(".panel-stats .stats-row").__seen), true);

  // Counting goes on; the list follows at most every 15 s.
  await host.emit("sys", { app: "gimp", idle_secs: 0 });
  assert.ok(!(await rows(page)).some((r) => r[0] === "Gimp"));
  await run(page, 15_000);
  const fading = () => fadesIn(page, ".panel-stats .stats-row");
  assert.ok((await fading()).every(Boolean), "a new range fades in");
  await host.emit("sys", { app: "gimp", idle_secs: 0 });
  assert.deepEqual((await rows(page)).at(-1).slice(0, 2), ["Gimp", "6s"]);
  assert.ok(!(await fading()).some(Boolean), "new counts repaint without the fade");

  await page.reload();
  await page.evaluate(async () => (await import("/js/island.js")).expand("stats"));
  assert.deepEqual(await marked(), ["30 days"]);
  assert.equal((await rows(page))[0][0], "Steam");
});

test("the week chart and its footer; reset takes two clicks within 2.5 s", async () => {
  const usage = { [key(0)]: { code: 1800 }, [key(1)]: { code: 5 * 3600 }, [key(3)]: { spotify: 60 } };
  const { page } = await openStats({ usage });
  const week = () =>
    page.$$eval(".panel-stats .stats-day", (els) =>
      els.map((e) => [e.querySelector(".stats-label").textContent, e.querySelector(".stats-bar").style.height, e.classList.contains("today")]),
    );
  assert.deepEqual(await week(), [
    ["T", "0%", false], ["F", "0%", false], ["S", "0%", false], ["S", "3%", false], ["M", "0%", false], ["T", "63%", false], ["W", "6%", true],
  ]);
  assert.equal(await page.getAttribute(".panel-stats .stats-day.today", "title"), "Wednesday, Mar 4: 30m");
  assert.deepEqual([await text(page, ".stats-avg"), await text(page, ".stats-scale")], ["avg 1h 50m/day", "max 8h"]);

  const reset = ".panel-stats .stats-reset";
  const armed = () => page.$eval(reset, (b) => [b.classList.contains("danger"), b.title]);
  await page.click(reset);
  assert.deepEqual(await armed(), [true, "Click again to delete all statistics"]);
  await run(page, 2_500);
  assert.deepEqual(await armed(), [false, "Reset statistics"]);
  await page.click(reset);
  await run(page, 2_400);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem("zarvel.appStats")))[key(0)].code, 1800, "one click deletes nothing");
  await page.click(reset);
  assert.deepEqual(await armed(), [false, "Reset statistics"]);
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem("zarvel.appStats"), localStorage.getItem("zarvel.appStatsPaths")]), ["{}", "{}"]);
  assert.equal(await text(page, ".empty b"), "No data yet");
  assert.deepEqual([await text(page, ".stats-total"), await text(page, ".stats-avg"), await text(page, ".stats-scale")], ["", "No data", "max 1h"]);
  assert.ok((await week()).every(([, height]) => height === "0%"));
});

test("icons: asked at 32 px twelve at a time for the shown apps with a known path; none stored as null", async () => {
  const apps = Array.from({ length: 31 }, (_, i) => "app" + String(i).padStart(2, "0"));
  const usage = { [key(0)]: Object.fromEntries(apps.map((a, i) => [a, 1000 - i])) };
  const paths = Object.fromEntries(apps.slice(0, 30).map((a) => [a, "/opt/" + a]));
  const { page, host } = await openStats({
    usage,
    paths,
    handlers: { app_icons: async ({ targets }) => targets.map((t) => (t === "/opt/app01" ? null : PNG)) },
  });
  await page.waitForFunction(() => Object.keys(JSON.parse(localStorage.getItem("zarvel.statIcons") || "{}")).length === 30);
  // The Apps panel asks for its own shortcuts' icons as well.
  const askedHere = async () => (await host.invokes("app_icons")).filter((i) => i.args.targets[0].startsWith("/opt/"));
  const asked = await askedHere();
  assert.deepEqual(asked.map((i) => [i.args.targets.length, i.args.size]), [[12, 32], [12, 32], [6, 32]]);
  assert.deepEqual(asked[0].args.targets.slice(0, 2), ["/opt/app00", "/opt/app01"]);
  const icons = JSON.parse(await page.evaluate(() => localStorage.getItem("zarvel.statIcons")));
  assert.equal(icons.app01, null);
  assert.match(icons.app00, /^data:image\/png;base64,/);
  assert.ok(!("app30" in icons), "an app without a path is never asked");
  await page.waitForFunction(() => document.querySelectorAll(".panel-stats .stats-ic img").length === 29);
  assert.deepEqual(await page.$$eval(".panel-stats .stats-ic.letter", (els) => els.map((e) => e.textContent)), ["A", "A"]);

  // Known icons are not asked again after a reload.
  await page.reload();
  await page.evaluate(async () => (await import("/js/island.js")).expand("stats"));
  await page.waitForFunction(() => document.querySelectorAll(".panel-stats .stats-ic img").length === 29);
  assert.equal((await askedHere()).length, 0);
});

// The host's answers to the statistics' asks for icons, each given when the test says: next()
// waits for the next ask. The Apps panel's own asks are answered at once.
function iconsHeld() {
  const asks = [];
  let arrived = () => {};
  const app_icons = ({ targets, size }) => {
    if (!targets[0].startsWith("/opt/")) return targets.map(() => null);
    return new Promise((resolve, reject) => {
      asks.push({ targets, size, resolve, reject });
      arrived();
    });
  };
  const next = async () => {
    while (!asks.length) await new Promise((wake) => (arrived = wake));
    return asks.shift();
  };
  return { app_icons, next, waiting: () => asks.length };
}

// Each row's icon: its image's source, or the letter shown in its place.
const tiles = (page) =>
  page.$$eval(".panel-stats .stats-ic", (els) => els.map((e) => e.querySelector("img")?.src ?? e.textContent));
const widthOf = (url) => Buffer.from(url.slice("data:image/png;base64,".length), "base64").readUInt32BE(16);

// Gives the answer and waits for the repaint that follows it.
async function answered(page, ask, settle) {
  await page.$$eval(".panel-stats .stats-row", (els) => els.forEach((e) => (e.__before = true)));
  settle(ask);
  await page.waitForFunction(() => [...document.querySelectorAll(".panel-stats .stats-row")].every((e) => !e.__before));
}

test("icons: a failed or short answer keeps what was usable and is asked again a minute later, not at once", async () => {
  const usage = { [key(0)]: { code: 600, gimp: 300 } };
  const paths = { code: "/opt/code", gimp: "/opt/gimp" };
  const held = iconsHeld();
  // A 1 px icon stored for code, too small for the 32 px asked now.
  const { page, host } = await openStats({
    usage,
    paths,
    storage: { "zarvel.statIcons": JSON.stringify({ code: PNG }) },
    handlers: { app_icons: held.app_icons },
  });
  const stored = async () => JSON.parse(await page.evaluate(() => localStorage.getItem("zarvel.statIcons")));
  const asked = async () => (await host.invokes("app_icons")).filter((i) => i.args.targets[0].startsWith("/opt/")).length;
  const tick = async () => {
    await run(page, 60_000);
    await host.emit("sys", { app: "code", idle_secs: 0 });
  };

  const failed = await held.next();
  assert.deepEqual([failed.targets, failed.size], [["/opt/code", "/opt/gimp"], 32]);
  await answered(page, failed, (a) => a.reject("boom"));
  assert.deepEqual(await tiles(page), [PNG, "G"], "the 1 px icon stays in use while the larger one failed");
  assert.deepEqual(await stored(), { code: PNG }, "nothing stored as none");
  assert.equal(await asked(), 1, "not asked again at once");

  await tick();
  const short = await held.next();
  assert.deepEqual(short.targets, ["/opt/code", "/opt/gimp"]);
  await answered(page, short, (a) => a.resolve([PNG]));
  const [code, gimp] = await tiles(page);
  assert.equal(widthOf(code), 32, "the larger icon in use");
  assert.equal(gimp, "G");
  assert.ok(!("gimp" in (await stored())), "an app left out of the answer is not stored as none");

  await tick();
  const last = await held.next();
  assert.deepEqual(last.targets, ["/opt/gimp"]);
  await answered(page, last, (a) => a.resolve([PNG]));
  assert.equal(widthOf((await tiles(page))[1]), 32);
  assert.equal(held.waiting(), 0);
});
