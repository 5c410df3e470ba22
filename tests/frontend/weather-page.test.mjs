// The weather service on the real page with the fake host: the reading reaches the header,
// a unit change reads again without geocoding, and an answer that lands after a newer
// request is dropped.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { frontend } from "./harness.mjs";
import { openMain } from "./main.helpers.mjs";

const fx = frontend();
const fixture = (name) => readFileSync(new URL("./fixtures/web/" + name, import.meta.url), "utf8");
const GEO = fixture("geocode-jakarta.json");
const FORECAST = fixture("forecast-jakarta.json");
const hotter = JSON.stringify({ ...JSON.parse(FORECAST), current: { ...JSON.parse(FORECAST).current, temperature_2m: 88.2 } });

const urls = async (host) => (await host.invokes("http_get")).map((i) => i.args.url);

test("the reading reaches the header; a unit change reads again; a late answer for the old unit is dropped", async () => {
  const { page, host } = await openMain(fx, {
    rules: { http_get: [{ reply: GEO }, { reply: FORECAST }, { never: true }, { reply: hotter }] },
  });
  await page.evaluate(async () => (await import("/js/island.js")).expand("media"));
  await page.waitForFunction(() => document.querySelector(".head-weather")?.textContent.endsWith("31°"));
  const geo = await page.evaluate(async () => (await import("/js/store.js")).settings.geo);
  assert.deepEqual(geo, { lat: -6.21462, lon: 106.84513, name: "Jakarta", city: "Jakarta" });

  // The first unit change hangs; the second answers at once and must stay.
  await page.evaluate(async () => {
    const { setSetting } = await import("/js/store.js");
    setSetting("units", "f");
    setSetting("units", "f");
  });
  await page.waitForFunction(() => document.querySelector(".head-weather")?.textContent.endsWith("88°"));
  assert.equal(await host.settle("http_get", { reply: FORECAST }), 1);
  assert.ok((await page.textContent(".head-weather")).endsWith("88°"), "the late answer is dropped");
  const asked = await urls(host);
  assert.equal(asked.filter((u) => u.includes("/v1/search")).length, 1, "the unit change does not geocode");
  assert.ok(asked.at(-1).endsWith("&temperature_unit=fahrenheit"));
});
