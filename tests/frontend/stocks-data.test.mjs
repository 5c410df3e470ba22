// Market quotes without a page: recorded chart answers read as quotes (points without a close
// left out, the base per range), the failure texts, the cache and the formats.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { parseChart, fetchChart, clearCache, fmtPrice, fmtChange, sparkPath, tone } from "../../frontend/js/panels/stocks-data.js";

const fixture = (name) => JSON.parse(readFileSync(new URL("./fixtures/web/" + name, import.meta.url), "utf8"));
const JKSE = fixture("chart-jkse-1d.json");

test("a chart answer as a quote; the base is the previous close for a day, the first point otherwise", () => {
  const q = parseChart(JKSE, "^JKSE", "1d");
  assert.deepEqual(
    { ...q, change: Math.round(q.change * 100) / 100, pct: Math.round(q.pct * 1000) / 1000 },
    {
      sym: "^JKSE", name: "IHSG", currency: "IDR", exchange: "Jakarta", price: 7310.25, base: 7250,
      change: 60.25, pct: 0.831, high: 7322.5, low: 7251.1, time: 1772596800000,
      points: [{ t: 1772586000000, c: 7260.5 }, { t: 1772586600000, c: 7301 }, { t: 1772586900000, c: 7310.25 }],
    },
  );
  assert.equal(parseChart(JKSE, "^JKSE", "5y").base, 7260.5);
  const bare = { chart: { result: [{ meta: { shortName: "Acme" }, timestamp: [1, 2], indicators: { quote: [{ close: [4, 5] }] } }] } };
  const b = parseChart(bare, "ACME", "1d");
  assert.deepEqual([b.name, b.price, b.base, b.currency, b.exchange, b.time], ["Acme", 5, 4, "", "", 0]);
  assert.equal(parseChart({ chart: { result: [{ meta: { regularMarketPrice: 1 } }] } }, "Z", "1d").pct, 0);
});

test("failures read as the service's description, symbol not found, or HTTP and the status; cached like a success", async () => {
  clearCache();
  const cases = [
    [fixture("chart-unknown.json"), "No data found, symbol may be delisted"],
    [{ chart: { result: [] } }, "symbol not found"],
    [Promise.reject("https://x/v8/finance/chart/NOPE: Status Code 404"), "HTTP 404"],
  ];
  for (const [i, [answer, text]] of cases.entries()) {
    let asked = 0;
    const fetch = async () => (asked++, answer);
    await assert.rejects(fetchChart("S" + i, "1d", 55_000, fetch, () => 1000), { message: text });
    await assert.rejects(fetchChart("S" + i, "1d", 55_000, fetch, () => 50_000), { message: text });
    assert.equal(asked, 1, "the failure is not asked again within the cache age");
  }
  let asked = 0;
  const fetch = async () => (asked++, JKSE);
  await fetchChart("^JKSE", "1d", 55_000, fetch, () => 0);
  await fetchChart("^JKSE", "1d", 55_000, fetch, () => 54_999);
  await fetchChart("^JKSE", "1d", 0, fetch, () => 54_999);
  await fetchChart("^JKSE", "1d", 55_000, fetch, () => 200_000);
  assert.equal(asked, 3);
});

test("formats: prices, changes, tone and the trend line", () => {
  const prices = [[0.51234, "0.5123"], [12345.678, "12,345.68"], [-3, "-3.00"], [NaN, "–"], [undefined, "–"]];
  for (const [v, want] of prices) assert.equal(fmtPrice(v), want, String(v));
  assert.equal(fmtChange({ change: 0, pct: 0 }), "+0.00 (+0.00%)");
  assert.equal(fmtChange({ change: -12.5, pct: -1.234 }), "-12.50 (-1.23%)");
  assert.deepEqual([tone(1), tone(-1), tone(0)], ["up", "down", "flat"]);
  assert.equal(sparkPath([{ c: 1 }]), "");
  assert.equal(sparkPath([{ c: 1 }, { c: 3 }, { c: 2 }]), "M0.0 20.0 L30.0 2.0 L60.0 11.0");
  assert.equal(sparkPath([{ c: 5 }, { c: 5 }]), "M0.0 20.0 L60.0 20.0");
});
