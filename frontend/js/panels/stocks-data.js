// panels/stocks-data: market quotes for the Markets panel. Reads the Yahoo Finance
// chart API through the host's http_get, turns an answer into a quote (price, change
// against the range's base, the closing points) and keeps each read, success or
// failure, for a short while. Formats prices and changes and draws the trend line's
// path. Emits nothing; the panel empties the cache when its feature goes off.
// Runs on the page's script thread; `parseChart` and the formats are pure.

import { invoke } from "../bridge.js";
import { LOCALE } from "../util.js";

export const CHART_HOST = "query1.finance.yahoo.com";
export const LIST_CACHE_MS = 55_000;

export const NAMES = Object.freeze({
  "^JKSE": "IHSG", "GC=F": "Gold · XAU/USD", "SI=F": "Silver · XAG/USD", "^KS11": "KOSPI",
  "^IXIC": "NASDAQ", "^GSPC": "S&P 500", "^DJI": "Dow Jones", "^N225": "Nikkei 225",
  "^HSI": "Hang Seng", "^STI": "STI Singapore", "^FTSE": "FTSE 100", "^GDAXI": "DAX",
  "000001.SS": "Shanghai", "BTC-USD": "Bitcoin", "ETH-USD": "Ethereum", "IDR=X": "USD/IDR",
  "EURUSD=X": "EUR/USD", "JPY=X": "USD/JPY", "CL=F": "Crude oil (WTI)",
});

export const RANGES = Object.freeze({
  "1d": { label: "1D", interval: "5m" },
  "5d": { label: "5D", interval: "15m" },
  "1mo": { label: "1M", interval: "60m" },
  "6mo": { label: "6M", interval: "1d" },
  "1y": { label: "1Y", interval: "1d" },
  "5y": { label: "5Y", interval: "1wk" },
});

export const nameOf = (sym) => (Object.hasOwn(NAMES, sym) ? NAMES[sym] : sym);

export function chartUrl(sym, range) {
  const interval = (Object.hasOwn(RANGES, range) ? RANGES[range] : RANGES["1d"]).interval;
  return `https://${CHART_HOST}/v8/finance/chart/${encodeURIComponent(sym)}?range=${encodeURIComponent(range)}&interval=${interval}&includePrePost=false`;
}

/** A chart answer as a quote; throws with the service's description, or "symbol not found". */
export function parseChart(answer, sym, range) {
  const chart = answer && answer.chart;
  const result = chart && Array.isArray(chart.result) ? chart.result[0] : null;
  if (!result) throw new Error((chart && chart.error && chart.error.description) || "symbol not found");
  const stamps = Array.isArray(result.timestamp) ? result.timestamp : [];
  const quote = result.indicators && Array.isArray(result.indicators.quote) ? result.indicators.quote[0] : null;
  const closes = quote && Array.isArray(quote.close) ? quote.close : [];
  const points = [];
  stamps.forEach((t, i) => {
    if (closes[i] !== null && closes[i] !== undefined) points.push({ t: t * 1000, c: closes[i] });
  });
  const meta = result.meta || {};
  const first = points.length ? points[0].c : undefined;
  const price = meta.regularMarketPrice ?? (points.length ? points[points.length - 1].c : undefined);
  const base = range === "1d" ? meta.chartPreviousClose ?? meta.previousClose ?? first : first;
  const change = price - base;
  return {
    sym,
    name: Object.hasOwn(NAMES, sym) ? NAMES[sym] : meta.shortName || meta.longName || sym,
    currency: meta.currency || "",
    exchange: meta.fullExchangeName || meta.exchangeName || "",
    price,
    base,
    change,
    pct: base ? (change / base) * 100 : 0,
    high: meta.regularMarketDayHigh,
    low: meta.regularMarketDayLow,
    time: meta.regularMarketTime ? meta.regularMarketTime * 1000 : 0,
    points,
  };
}

/** The text a failure shows: a host status failure reads "HTTP " and its number. */
export function errorText(err) {
  const text = err instanceof Error ? err.message : String(err);
  const status = /status code (\d+)/i.exec(text);
  return status ? "HTTP " + status[1] : text;
}

const cache = new Map(); // "SYM|range" -> {at, data} or {at, error}

export function clearCache() {
  cache.clear();
}

/** The quote of `sym` over `range`, from the cache when younger than `maxAge`; throws the error text. */
export async function fetchChart(sym, range, maxAge = LIST_CACHE_MS, fetchJson = defaultFetch, now = Date.now) {
  const key = sym + "|" + range;
  const hit = cache.get(key);
  if (hit && maxAge > 0 && now() - hit.at < maxAge) {
    if ("error" in hit) throw new Error(hit.error);
    return hit.data;
  }
  try {
    const data = parseChart(await fetchJson(chartUrl(sym, range)), sym, range);
    cache.set(key, { at: now(), data });
    return data;
  } catch (err) {
    const error = errorText(err);
    cache.set(key, { at: now(), error });
    throw new Error(error);
  }
}

async function defaultFetch(url) {
  return JSON.parse(await invoke("http_get", { url }));
}

// ---- formats ---------------------------------------------------------------------

export function fmtPrice(v) {
  if (typeof v !== "number" || !Number.isFinite(v)) return "–";
  return v.toLocaleString(LOCALE, { minimumFractionDigits: 2, maximumFractionDigits: Math.abs(v) < 10 ? 4 : 2 });
}

const sign = (v) => (v >= 0 ? "+" : "");

export function fmtChange(q) {
  return sign(q.change) + fmtPrice(q.change) + " (" + sign(q.pct) + q.pct.toFixed(2) + "%)";
}

export const fmtPct = (q) => sign(q.pct) + q.pct.toFixed(2) + "%";

export const tone = (change) => (change > 0 ? "up" : change < 0 ? "down" : "flat");

/** The trend line's SVG path over the closes, in a 60 × 22 box. */
export function sparkPath(points, w = 60, hgt = 22) {
  if (!points || points.length < 2) return "";
  const closes = points.map((p) => p.c);
  const min = Math.min(...closes);
  const k = Math.max(...closes) - min || 1;
  const n = closes.length;
  return closes
    .map((c, i) => (i ? "L" : "M") + ((i / (n - 1)) * w).toFixed(1) + " " + (hgt - 2 - ((c - min) / k) * (hgt - 4)).toFixed(1))
    .join(" ");
}
