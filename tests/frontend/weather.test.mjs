// The weather service without a page: the requests it makes (and skips) for a city and
// unit, and the readings it makes of recorded answers.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { readWeather } from "../../frontend/js/services/weather.js";

const fixture = (name) => JSON.parse(readFileSync(new URL("./fixtures/web/" + name, import.meta.url), "utf8"));
const GEO = fixture("geocode-jakarta.json");
const FORECAST = fixture("forecast-jakarta.json");
const AT = Date.parse("2026-03-04T07:00:00Z");

// A fetcher over the recorded answers that keeps the URLs it was asked for.
function recorder(answers = {}) {
  const asked = [];
  const fetch = async (url) => {
    asked.push(url);
    const host = new URL(url).hostname;
    const a = host.startsWith("geocoding") ? answers.geo ?? GEO : answers.forecast ?? FORECAST;
    if (a instanceof Error) throw a;
    return a;
  };
  return { asked, fetch };
}

const JAKARTA = { lat: -6.21462, lon: 106.84513, name: "Jakarta", city: "Jakarta" };

test("first start geocodes once and reads the forecast; a kept place needs only the forecast", async () => {
  const r = recorder();
  const out = await readWeather({ city: "Jakarta", units: "c", geo: null }, r.fetch, () => AT);
  assert.deepEqual(out, {
    geo: JAKARTA,
    weather: { temp: 31, feels: 36, code: 80, isDay: true, max: 33, min: 24, place: "Jakarta", at: AT },
  });
  assert.deepEqual(r.asked, [
    "https://geocoding-api.open-meteo.com/v1/search?count=1&language=en&name=Jakarta",
    "https://api.open-meteo.com/v1/forecast?latitude=-6.21462&longitude=106.84513" +
      "&current=temperature_2m,weather_code,is_day,apparent_temperature" +
      "&daily=temperature_2m_max,temperature_2m_min&forecast_days=1&timezone=auto",
  ]);

  const again = recorder();
  const next = await readWeather({ city: "Jakarta", units: "f", geo: JAKARTA }, again.fetch, () => AT);
  assert.equal(next.geo, null, "the kept place is not written again");
  assert.equal(again.asked.length, 1);
  assert.ok(again.asked[0].endsWith("&timezone=auto&temperature_unit=fahrenheit"));
});

test("city text: encoded in the query, an empty city asks nothing, a change of case geocodes again", async () => {
  const r = recorder();
  assert.equal(await readWeather({ city: "", units: "c", geo: JAKARTA }, r.fetch, () => AT), null);
  assert.deepEqual(r.asked, []);

  await readWeather({ city: "São Paulo&x=1", units: "c", geo: JAKARTA }, r.fetch, () => AT);
  assert.ok(r.asked[0].endsWith("&name=S%C3%A3o%20Paulo%26x%3D1"));

  const lower = recorder();
  const out = await readWeather({ city: "jakarta", units: "c", geo: JAKARTA }, lower.fetch, () => AT);
  assert.equal(lower.asked.length, 2);
  assert.equal(out.geo.city, "jakarta");
});

test("failures throw for the caller to log: nothing found, a failed read, an answer without current conditions", async () => {
  const cases = [
    ["no results", { geo: { results: [] } }, /city not found/],
    ["no results list", { geo: { generationtime_ms: 1 } }, /city not found/],
    ["http_get rejected", { forecast: new Error("offline") }, /offline/],
    ["no current block", { forecast: { daily: FORECAST.daily } }, /no current/],
  ];
  for (const [name, answers, error] of cases) {
    await assert.rejects(readWeather({ city: "Jakarta", units: "c", geo: null }, recorder(answers).fetch, () => AT), error, name);
  }
});

test("a forecast without its daily block still reads; max and min are not numbers", async () => {
  const { daily, ...noDaily } = FORECAST;
  void daily;
  const out = await readWeather({ city: "Jakarta", units: "c", geo: JAKARTA }, recorder({ forecast: noDaily }).fetch, () => AT);
  assert.equal(out.weather.temp, 31);
  assert.ok(Number.isNaN(out.weather.max) && Number.isNaN(out.weather.min));
});
