// The update service: the feed's reading (versions, links, notes, checks), the error texts
// the user reads, and, on a page with the fake host and the fake clock, the one-check
// guard, the retries, the install request, progress only while installing, and the
// announcement after an update.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import {
  parseVersion, compareVersions, safeLink, readManifest, friendlyError,
} from "../../frontend/js/services/updates.js";

const SUM = "ab".repeat(32);
const FEED = "https://feed.test/notch/update.json";

test("versions: a leading v, pre-release parts compared as strings, anything else equal", () => {
  assert.deepEqual(parseVersion(" v1.02.3-rc.1 "), { major: 1, minor: 2, patch: 3, pre: "rc.1" });
  for (const bad of ["1.2", "1.2.3+build", "V1.2.3", "1.2.3-", "x", null]) assert.equal(parseVersion(bad), null, String(bad));
  const cases = [
    ["1.0.1", "1.0.0", 1], ["1.0.0-beta", "1.0.0", -1], ["1.0.0", "1.0.0-beta", 1], ["2.0.0", "10.0.0", -1],
    ["1.0.0-rc.10", "1.0.0-rc.9", -1], ["v1.0.0", "1.0.0", 0], ["junk", "9.9.9", 0],
  ];
  for (const [a, b, want] of cases) assert.equal(compareVersions(a, b), want, `${a} vs ${b}`);
});

test("safeLink keeps plain https links only", () => {
  const ok = ["https://zarvel.dev", "https://zarvel.dev:8443/a/b?x=1#top", "https://a-b.c/%20~!$'()*+,;=:@"];
  const bad = ["http://zarvel.dev", "https://zarvel.dev/a&b", "https://x/a|b", 'https://x/"', "https://x/`", "https://x/<b>",
    "https://user@x/", "javascript:alert(1)", " https://x/", "", null];
  for (const l of ok) assert.equal(safeLink(l), l);
  for (const l of bad) assert.equal(safeLink(l), "", String(l));
});

test("readManifest: byte-order mark, v, relative links against the feed, notes, portable, discord", () => {
  const info = readManifest("\uFEFF" + JSON.stringify({
    version: "v1.2.0", url: "../dl/setup", sha256: " " + SUM.toUpperCase() + " ", size: 12, page: "./a&b",
    notes: { en: ["  first ", "", ...Array.from({ length: 20 }, (_, i) => "n" + i)], id: ["pertama"] },
    portable: { url: "p.bin", sha256: SUM, size: -4 },
    links: { discord: " https://discord.gg/abc-1 " },
  }), FEED);
  assert.equal(info.version, "1.2.0");
  assert.equal(info.url, "https://feed.test/dl/setup");
  assert.equal(info.sha256, SUM);
  assert.equal(info.page, "https://feed.test/notch/#download", "a page with & falls back");
  assert.equal(info.notes.length, 12);
  assert.equal(info.notes[0], "first");
  assert.deepEqual(info.portable, { url: "https://feed.test/notch/p.bin", sha256: SUM, size: 0 });
  assert.deepEqual(info.links, { discord: "https://discord.gg/abc-1" });
  const plain = readManifest({ version: "1.0.0", url: FEED, sha256: SUM, notes: "one", portable: { url: "http://x/p", sha256: SUM },
    links: { discord: "https://evil.test/x" } }, FEED);
  assert.deepEqual([plain.notes, plain.portable, plain.links.discord, plain.size], [["one"], null, "", 0]);
});

test("readManifest throws the user's texts, the download link before the checksum", () => {
  const cases = [
    ["{", "the update info is not valid JSON"],
    ['{"version":"1.0"}', "the update info has no valid version"],
    ["[]", "the update info has no valid version"],
    [JSON.stringify({ version: "1.0.0", url: "http://x/setup" }), "the update has no secure download link"],
    [JSON.stringify({ version: "1.0.0", url: "/setup", sha256: "abc" }), "the update has no valid checksum"],
  ];
  for (const [raw, message] of cases) assert.throws(() => readManifest(raw, FEED), { message }, raw);
});

test("friendlyError", () => {
  const cases = [
    ["https://x/u: status code 404", "update info not found (404), check the update address"],
    ["download failed: https://x/u: status code 503", "the update server answered 503, try again later"],
    [new Error("https://x: Dns Failed: no host"), "can't reach the update server, check your internet"],
    ["download interrupted: https://x: reset", "can't reach the update server, check your internet"],
    // The server was reached: its certificate, or where it sent the download, is the reason.
    ["https://x/u: Untrusted Certificate: SSL certificate problem: unable to get local issuer certificate: SSL peer certificate or SSH remote key was not OK",
      "the update server's certificate is not trusted"],
    ["download failed: https://x/u: Untrusted Certificate: SSL certificate problem: self-signed certificate",
      "the update server's certificate is not trusted"],
    ["download failed: http://x/u: Insecure Redirect: Protocol \"http\" not supported or disabled in libcurl: Unsupported protocol",
      "the update server sent the download to an insecure http address"],
    ["https://x/u: Connection Failed: Failed to connect to x port 443: Connection refused", "can't reach the update server, check your internet"],
    [new Error("the update info is not valid JSON"), "the update info is not valid JSON"],
    ["Error:   the update file is too large", "the update file is too large"],
    ["", "something went wrong"],
  ];
  for (const [e, want] of cases) assert.equal(friendlyError(e), want, String(e));
});

// ---- on a page -----------------------------------------------------------------------------

const fx = frontend();
const T0 = "2026-03-08T09:00:00";
const feedText = (extra = {}) => JSON.stringify({ version: "1.1.0", url: "setup?a=1", sha256: SUM, size: 100, notes: ["new"], ...extra });

async function openService({ rules = {}, storage = {} } = {}) {
  const env = await fx.open({
    clock: { time: T0 },
    storage: { "zarvel.settings": JSON.stringify({ updateUrl: FEED }), ...storage },
    rules: { app_version: { reply: "1.0.0" }, app_installed: { reply: true }, ...rules },
  });
  await env.page.evaluate(async () => {
    const s = await import("/js/services/updates.js");
    const { bus } = await import("/js/store.js");
    window.__events = [];
    for (const name of ["update-available", "update-failed", "updated"]) bus.on(name, (p) => window.__events.push([name, p]));
    window.__u = s;
    await s.startUpdates();
  });
  return env;
}

const state = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.__u.update)));
const events = (page) => page.evaluate(() => window.__events);

test("checks: one at a time, relative links against the feed, three retries 15 minutes apart", async () => {
  const { page, host } = await openService({ rules: { http_get: { error: "https://feed.test: Dns Failed: no host" } } });
  await page.clock.runFor(20_000);
  const first = await host.invokes("http_get");
  assert.equal(first.length, 1);
  assert.match(first[0].args.url, /^https:\/\/feed\.test\/notch\/update\.json\?t=\d+$/);
  assert.equal((await state(page)).error, "can't reach the update server, check your internet");
  for (let i = 0; i < 4; i++) await page.clock.runFor(15 * 60_000);
  assert.equal((await host.invokes("http_get")).length, 4, "three retries, then none until the 6-hourly check");

  await host.on("http_get", { reply: feedText() });
  await page.evaluate(() => Promise.all([window.__u.checkForUpdates({ manual: true }), window.__u.checkForUpdates()]));
  assert.equal((await host.invokes("http_get")).length, 5, "a check while one runs does nothing");
  const u = await state(page);
  assert.equal(u.status, "available");
  assert.equal(u.latest.url, "https://feed.test/notch/setup?a=1");
  assert.deepEqual(await events(page), [["update-available", { manual: true, latest: u.latest }]]);
});

test("install: the version goes on the address, progress counts only while installing, a failure is told", async () => {
  const { page, host } = await openService({
    rules: { update_install: { never: true }, http_get: { reply: feedText() } },
  });
  await host.emit("update-progress", { stage: "download", done: 5, total: 9 });
  assert.equal((await state(page)).progress, null);
  await page.evaluate(() => window.__u.checkForUpdates());
  await page.evaluate(() => { window.__u.installUpdate(); });
  const [call] = await host.invokes("update_install");
  assert.deepEqual(call.args, { url: "https://feed.test/notch/setup?a=1&v=1.1.0", sha256: SUM, version: "1.1.0", portable: false });
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.updatePending"))), { version: "1.1.0", notes: ["new"] });
  await host.emit("update-progress", { stage: "verify", done: 0, total: 0 });
  assert.deepEqual((await state(page)).progress, { stage: "verify", done: 0, total: 0 });
  await host.settle("update_install", { error: "download failed: https://feed.test/setup: status code 404" });
  await page.clock.runFor(1);
  const u = await state(page);
  assert.deepEqual([u.status, u.progress], ["failed", null]);
  assert.deepEqual((await events(page)).at(-1), ["update-failed", "update info not found (404), check the update address"]);
});

test("a portable copy without a portable package cannot update itself", async () => {
  const { page, host } = await openService({ rules: { app_installed: { reply: false }, http_get: { reply: feedText() } } });
  await page.evaluate(() => window.__u.checkForUpdates());
  assert.equal(await page.evaluate(() => window.__u.canSelfUpdate()), false);
  await page.evaluate(() => window.__u.installUpdate());
  assert.equal((await state(page)).error, "this version can't update itself, get it from the website");
  assert.equal((await host.invokes("update_install")).length, 0);
});

test("after an update the new version is announced once, with the pending notes", async () => {
  const storage = { "zarvel.lastVersion": '"1.0.0"', "zarvel.updatePending": JSON.stringify({ version: "1.1.0", notes: ["faster"] }) };
  const { page } = await openService({ rules: { app_version: { reply: " 1.1.0\n" } }, storage });
  await page.clock.runFor(4_300);
  assert.deepEqual(await events(page), [["updated", { from: "1.0.0", to: "1.1.0", notes: ["faster"] }]]);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.lastVersion")), '"1.1.0"');
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.updatePending")), "null");
});
