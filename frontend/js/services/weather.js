// services/weather: the current weather of the user's city for the idle pill and the
// panel header. Turns the `city` setting into coordinates once (kept in the `geo`
// setting), then reads the current conditions and today's extremes from Open-Meteo
// through the host's http_get: at start, every 20 minutes and when the city or the
// unit changes. Emits "weather" with the new reading; hears "settings".
// Runs on the page's script thread. Pure parts (URLs, answer parsing, one refresh
// over any fetcher) are exported for tests.
//
// Failures stay in the console: the last good reading (or the placeholder) stays shown.

import { invoke } from "../bridge.js";
import { bus, settings, setSetting, state } from "../store.js";

export const GEOCODE_HOST = "geocoding-api.open-meteo.com";
export const FORECAST_HOST = "api.open-meteo.com";
const REFRESH_MS = 20 * 60 * 1000;

export function geocodeUrl(city) {
  return `https://${GEOCODE_HOST}/v1/search?count=1&language=en&name=${encodeURIComponent(city)}`;
}

export function forecastUrl(geo, units) {
  let url =
    `https://${FORECAST_HOST}/v1/forecast?latitude=${geo.lat}&longitude=${geo.lon}` +
    "&current=temperature_2m,weather_code,is_day,apparent_temperature" +
    "&daily=temperature_2m_max,temperature_2m_min&forecast_days=1&timezone=auto";
  if (units === "f") url += "&temperature_unit=fahrenheit";
  return url;
}

/** The first geocoding result as a place for `city`; throws "city not found" without one. */
export function parseGeocode(answer, city) {
  const first = answer && Array.isArray(answer.results) ? answer.results[0] : null;
  if (!first) throw new Error("city not found");
  const lat = Number(first.latitude);
  const lon = Number(first.longitude);
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) throw new Error("city not found");
  return { lat, lon, name: String(first.name ?? city), city };
}

/** A forecast answer as the reading the displays show; throws when the current conditions are missing. */
export function parseForecast(answer, place, at) {
  const cur = answer && answer.current;
  if (!cur || !Number.isFinite(cur.temperature_2m)) throw new Error("no current conditions");
  const daily = answer.daily || {};
  const today = (list) => Math.round(Array.isArray(list) ? list[0] : NaN);
  return {
    temp: Math.round(cur.temperature_2m),
    feels: Math.round(cur.apparent_temperature),
    code: cur.weather_code,
    isDay: Boolean(cur.is_day),
    max: today(daily.temperature_2m_max),
    min: today(daily.temperature_2m_min),
    place: place.name,
    at,
  };
}

/**
 * One refresh over `fetchJson(url)`: geocodes when the stored place belongs to another
 * city, then reads the forecast. Returns {geo, weather} (geo only when it is new), or
 * null when the city is empty. Throws on any failure.
 */
export async function readWeather({ city, units, geo }, fetchJson, now) {
  if (!city) return null;
  let place = geo && geo.city === city ? geo : null;
  const fresh = !place;
  if (fresh) place = parseGeocode(await fetchJson(geocodeUrl(city)), city);
  const weather = parseForecast(await fetchJson(forecastUrl(place, units)), place, now());
  return { geo: fresh ? place : null, weather };
}

const fetchJson = async (url) => JSON.parse(await invoke("http_get", { url }));

// Each refresh takes a number; an answer that lands after a newer refresh started is dropped,
// so a slow read for the old city or unit never overwrites the new one.
let latest = 0;

/** One geocode (when needed) and one forecast read; never throws. */
export async function refreshWeather() {
  const ticket = ++latest;
  try {
    const out = await readWeather(
      { city: settings.city, units: settings.units, geo: settings.geo },
      fetchJson,
      Date.now,
    );
    if (!out || ticket !== latest) return;
    if (out.geo) setSetting("geo", out.geo);
    state.weather = out.weather;
    bus.emit("weather", out.weather);
  } catch (err) {
    console.warn("weather:", err);
  }
}

/** Starts the forecast reads; called once at start-up. */
export function startWeather() {
  refreshWeather();
  setInterval(refreshWeather, REFRESH_MS);
  bus.on("settings", ({ key }) => {
    if (key === "city" || key === "units") refreshWeather();
  });
}
