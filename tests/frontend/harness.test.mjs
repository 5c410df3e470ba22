// The fake host itself: other front-end tests rely on its rules and records.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";

const fx = frontend();

test("fake host: replies in turn, delays on page time, holds calls until settled, answers from node", async () => {
  const { page, host } = await fx.open({
    clock: { time: "2026-03-04T10:00:00Z" },
    rules: {
      clip_set: [{ error: "clipboard busy" }, { reply: null }],
      apps_list: { delay: 500, reply: [{ name: "A", target: "a" }] },
      pick_files: { never: true },
    },
    handlers: { http_get: async ({ url }) => (url.endsWith("/bad") ? Promise.reject("x: status code 404") : `got ${url}`) },
  });
  await page.evaluate(() => {
    const api = window.__ZARVEL__.core;
    window.out = {};
    const keep = (k) => (p) => p.then((v) => (out[k] = ["ok", v]), (e) => (out[k] = ["err", e]));
    keep("clip1")(api.invoke("clip_set", { text: "a" }));
    keep("clip2")(api.invoke("clip_set", { text: "b" }));
    keep("clip3")(api.invoke("clip_set", { text: "c" }));
    keep("apps")(api.invoke("apps_list", {}));
    keep("pick")(api.invoke("pick_files", {}));
    keep("good")(api.invoke("http_get", { url: "https://x/ok" }));
    keep("bad")(api.invoke("http_get", { url: "https://x/bad" }));
    keep("plain")(api.invoke("app_ready", {}));
  });
  await page.waitForFunction(() => "good" in out && "bad" in out && "plain" in out);
  const out = () => page.evaluate(() => window.out);
  let now = await out();
  assert.deepEqual(now.clip1, ["err", "clipboard busy"]);
  assert.deepEqual([now.clip2, now.clip3], [["ok", null], ["ok", null]]); // the last rule repeats
  assert.deepEqual(now.good, ["ok", "got https://x/ok"]);
  assert.deepEqual(now.bad, ["err", "x: status code 404"]);
  assert.deepEqual(now.plain, ["ok", null]);
  assert.equal("apps" in now || "pick" in now, false);

  await page.clock.runFor(500);
  assert.deepEqual((await out()).apps, ["ok", [{ name: "A", target: "a" }]]);
  assert.equal(await host.settle("pick_files", { reply: ["/f"] }), 1);
  await page.waitForFunction(() => "pick" in window.out);
  assert.deepEqual((await out()).pick, ["ok", ["/f"]]);

  const calls = await host.invokes();
  assert.equal(calls.length, 8);
  assert.ok(calls.every((c) => c.at === Date.parse("2026-03-04T10:00:00Z")));
  assert.deepEqual(calls.map((c) => c.seq), [1, 2, 3, 4, 5, 6, 7, 8]);
  await host.clearInvokes();
  assert.deepEqual(await host.invokes(), []);
});

test("fake host: events reach listeners as {event, payload}; the preview page has no host object", async () => {
  const { page, host } = await fx.open();
  await page.evaluate(async () => {
    window.got = [];
    await window.__ZARVEL__.event.listen("hover", (e) => got.push([e.event, e.payload]));
  });
  assert.equal(await host.listening("hover"), 1);
  await host.emit("hover", true);
  assert.deepEqual(await page.evaluate(() => window.got), [["hover", true]]);

  const preview = await fx.open({ desktop: false });
  assert.equal(await preview.page.evaluate(() => "__ZARVEL__" in window), false);
});

test("server: frontend pages carry the program's content policy, fixtures do not, nothing outside is served", async () => {
  const { page, url } = await fx.open({ clock: false });
  const front = await page.request.get(url + "/js/store.js");
  assert.equal(front.status(), 200);
  assert.match(front.headers()["content-type"], /^text\/javascript/);
  const index = await page.request.get(url + "/");
  assert.equal(index.headers()["content-security-policy"], "script-src 'self'; object-src 'none'; base-uri 'none'");
  const fixture = await page.request.get(url + "/__fixtures__/blank.html");
  assert.equal(fixture.headers()["content-security-policy"], undefined);
  for (const path of ["/../package.json", "/%2e%2e/package.json", "/__fixtures__/../../harness.mjs", "/nope.js"]) {
    assert.equal((await page.request.get(url + path)).status(), 404, path);
  }
});
