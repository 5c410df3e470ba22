// services/stats: screen time, the seconds each app spent in the foreground per local
// day, counted from the host's once-a-second "sys" sample while the "stats" feature is
// on and the user is not away. Keeps 90 days (stored under "appStats", with the apps'
// last executable paths under "appStatsPaths"), saved every 30 s when changed and at
// unload; nothing while the island's own window is active. Hears "sys"; emits "stats-tick" when
// usage changed. Runs on the page's
// script thread; counting, pruning and the sums are pure over a given time for tests.

import { bus, featureOn, load, save } from "../store.js";
import { pad, localMinute } from "../util.js";

export const KEEP_DAYS = 90;
export const AFK_SECS = 180;
export const IGNORE = Object.freeze([
  "lockapp", "searchhost", "shellexperiencehost", "startmenuexperiencehost",
  "applicationframehost", "textinputhost", "zarvel-notch", "zarvel notch",
]);
const DAY_MS = 86_400_000;
const MAX_STEP_S = 5;
const SAVE_MS = 30_000;

const record = (v) => (v && typeof v === "object" && !Array.isArray(v) ? v : {});

export const data = record(load("appStats", {}));
export const paths = record(load("appStatsPaths", {}));

export function dayKey(t = Date.now()) {
  const { year, month, date } = localMinute(Number(t));
  return `${year}-${pad(month + 1)}-${pad(date)}`;
}

/** Whether a sample names an app to count: present, not ours or the system's, the user not away. */
export function counts(s) {
  const app = s && s.app;
  if (!app || typeof app !== "string") return false;
  if (IGNORE.includes(app.toLowerCase())) return false;
  return (Number(s.idle_secs) || 0) <= AFK_SECS;
}

/** Adds `dt` seconds of the sample's app to the day of `now`; keeps its path. */
export function addSample(usage, appPaths, s, dt, now) {
  const day = dayKey(now);
  const apps = Object.hasOwn(usage, day) ? usage[day] : (usage[day] = {});
  apps[s.app] = (Object.hasOwn(apps, s.app) ? apps[s.app] : 0) + dt;
  if (s.app_path && appPaths[s.app] !== s.app_path) appPaths[s.app] = s.app_path;
}

/** Deletes the days before the 90-day cut-off of `now`. */
export function prune(usage, now) {
  const cut = dayKey(now - KEEP_DAYS * DAY_MS);
  for (const key of Object.keys(usage)) if (key < cut) delete usage[key];
}

const dayKeys = (days, now) => Array.from({ length: days }, (_, i) => dayKey(now - (days - 1 - i) * DAY_MS));
const dayApps = (usage, key) => (Object.hasOwn(usage, key) ? usage[key] : {});

/** [app, seconds] summed over today and the days - 1 before it, largest first. */
export function totals(days = 1, now = Date.now(), usage = data) {
  const sum = new Map();
  for (const key of dayKeys(days, now)) {
    for (const [app, secs] of Object.entries(dayApps(usage, key))) sum.set(app, (sum.get(app) || 0) + secs);
  }
  return [...sum].sort((a, b) => b[1] - a[1]);
}

/** {key, date, secs} for the last `days` days, oldest first, today last. */
export function daily(days = 7, now = Date.now(), usage = data) {
  return dayKeys(days, now).map((key, i) => ({
    key,
    date: new Date(now - (days - 1 - i) * DAY_MS),
    secs: Object.values(dayApps(usage, key)).reduce((a, b) => a + b, 0),
  }));
}

export function fmtDuration(secs) {
  if (secs < 60) return Math.round(secs) + "s";
  const m = Math.floor(secs / 60);
  const hrs = Math.floor(m / 60);
  return hrs > 0 ? hrs + "h " + (m % 60) + "m" : m + "m";
}

// ---- the running service ---------------------------------------------------------

let last = 0;
let startedDay = "";
let dirty = false;
// The island's own window active: that time is nobody's, though the sample still names the app
// behind it (the one the panels show and offer to pin).
let islandActive = false;

function store() {
  save("appStats", data);
  save("appStatsPaths", paths);
  dirty = false;
}

function clear(obj) {
  for (const key of Object.keys(obj)) delete obj[key];
}

export function resetStats() {
  clear(data);
  clear(paths);
  store();
  bus.emit("stats-tick");
}

function onSample(s) {
  const now = Date.now();
  // Every sample moves the mark, counted or not, so a gap is never credited beyond 5 s.
  const dt = last ? Math.min(MAX_STEP_S, Math.max(0, (now - last) / 1000)) : 1;
  last = now;
  if (!featureOn("stats") || islandActive || !counts(s)) return;
  addSample(data, paths, s, dt, now);
  dirty = true;
  bus.emit("stats-tick");
}

function saveAndPrune() {
  const today = dayKey();
  if (today !== startedDay) {
    startedDay = today;
    prune(data, Date.now());
  }
  if (dirty) store();
}

/** Starts counting; called once at start-up. */
export function startStats() {
  startedDay = dayKey();
  prune(data, Date.now());
  bus.on("sys", onSample);
  addEventListener("focus", () => (islandActive = true));
  addEventListener("blur", () => (islandActive = false));
  setInterval(saveAndPrune, SAVE_MS);
  addEventListener("beforeunload", () => {
    if (dirty) store();
  });
}
