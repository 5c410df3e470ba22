// services/updates: the front end's half of self-update. Reads the update feed
// through `http_get`, offers a newer version, asks the host to install it
// (`update_install`, which ends the process) and, after the restart, announces
// the version that came in. Keeps its state in the one shared `update` object.
// Emits on the bus: "update" (the state, after every change), "update-available",
// "update-failed" and "updated"; hears "settings". Runs on the page's script
// thread; the status guards keep one check or one install at a time.

import { invoke, listen } from "../bridge.js";
import { bus, load, save, settings, setSetting } from "../store.js";
import { openOutside } from "../opening.js";

export const UPDATE_FEED = "https://zarvel.dev/notch/update.json";
export const DISCORD_INVITE = "https://discord.gg/zarvel-notch";

const CHECK_EVERY_MS = 6 * 3_600_000;
const FIRST_CHECK_MS = 20_000;
const RETRY_MS = 15 * 60_000;
const MAX_RETRIES = 3;
const ANNOUNCE_DELAY_MS = 4_300;
const MAX_NOTES = 12;
const SHA256 = /^[0-9a-f]{64}$/;

/** The update state shared with the start-up wiring and the Settings panel. */
export const update = {
  current: "1.0.0",
  latest: null,
  status: "idle",
  error: "",
  checkedAt: Number(load("updateCheckedAt", 0)) || 0,
  links: { discord: DISCORD_INVITE, ...objectOr(load("updateLinks", null)) },
  progress: null,
  installed: true,
};

function objectOr(v) {
  return v && typeof v === "object" && !Array.isArray(v) ? v : {};
}

const changed = () => bus.emit("update", update);

// ---- versions and links ---------------------------------------------------------

const VERSION = /^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?$/;

/** A version text to {major, minor, patch, pre}, or null. */
export function parseVersion(text) {
  const m = typeof text === "string" ? VERSION.exec(text.trim()) : null;
  if (!m) return null;
  return { major: Number(m[1]), minor: Number(m[2]), patch: Number(m[3]), pre: m[4] || "" };
}

/** 1, 0 or -1; a text that is no version compares equal to anything. */
export function compareVersions(a, b) {
  const x = parseVersion(a);
  const y = parseVersion(b);
  if (!x || !y) return 0;
  for (const k of ["major", "minor", "patch"]) if (x[k] !== y[k]) return x[k] > y[k] ? 1 : -1;
  if (x.pre === y.pre) return 0;
  if (!x.pre) return 1;
  if (!y.pre) return -1;
  return x.pre > y.pre ? 1 : -1;
}

const SAFE_LINK = /^https:\/\/[A-Za-z0-9.-]+(?::\d+)?(?:\/[A-Za-z0-9\-._~/=?#:@!$'()*+,;%]*)?$/;

/** The link itself when it is a safe https link, else "". */
export function safeLink(link) {
  return typeof link === "string" && SAFE_LINK.test(link) ? link : "";
}

const DISCORD_LINK = /^https:\/\/(?:discord\.gg|(?:www\.)?discord\.com|discordapp\.com)\/[A-Za-z0-9/_-]+$/i;

function resolve(link, base) {
  if (typeof link !== "string") return "";
  try {
    return new URL(link, base).href;
  } catch {
    return "";
  }
}

function checksum(v) {
  const text = typeof v === "string" ? v.trim().toLowerCase() : "";
  return SHA256.test(text) ? text : "";
}

const positive = (v) => (typeof v === "number" && v > 0 ? v : 0);

// ---- the feed ----------------------------------------------------------------------

function notesOf(notes) {
  let list = [];
  if (typeof notes === "string") list = [notes];
  else if (Array.isArray(notes)) list = notes;
  else if (notes && typeof notes === "object") {
    const lang = (globalThis.navigator && navigator.language) || "";
    const key = /^id\b/i.test(lang) ? "id" : "en";
    list = Array.isArray(notes[key]) ? notes[key] : notes.en;
    if (!Array.isArray(list)) list = [];
  }
  return list
    .map((n) => (n === null || n === undefined ? "" : String(n)).trim())
    .filter(Boolean)
    .slice(0, MAX_NOTES);
}

/** The feed (text or object) read against its own address; throws a user text. */
export function readManifest(raw, base) {
  let m = raw;
  if (typeof raw === "string") {
    try {
      m = JSON.parse(raw.replace(/^\uFEFF/, ""));
    } catch {
      throw new Error("the update info is not valid JSON");
    }
  }
  if (!m || typeof m !== "object" || Array.isArray(m) || !parseVersion(m.version)) {
    throw new Error("the update info has no valid version");
  }
  const page = safeLink(resolve(m.page ?? "./#download", base)) || safeLink(resolve("./#download", base));
  let portable = null;
  const p = objectOr(m.portable);
  const portableUrl = resolve(p.url, base);
  if (portableUrl.startsWith("https://") && checksum(p.sha256)) {
    portable = { url: portableUrl, sha256: checksum(p.sha256), size: positive(p.size) };
  }
  const discord = typeof objectOr(m.links).discord === "string" ? m.links.discord.trim() : "";
  const url = resolve(m.url, base);
  if (!url.startsWith("https://")) throw new Error("the update has no secure download link");
  const sha256 = checksum(m.sha256);
  if (!sha256) throw new Error("the update has no valid checksum");
  return {
    version: m.version.trim().replace(/^v/, ""),
    date: typeof m.date === "string" ? m.date : "",
    notes: notesOf(m.notes),
    url,
    sha256,
    size: positive(m.size),
    page,
    portable,
    links: { discord: DISCORD_LINK.test(discord) ? discord : "" },
  };
}

/** An error or an error text to what the user reads. */
export function friendlyError(e) {
  const raw = e && typeof e === "object" && "message" in e ? e.message : e;
  const text = String(raw ?? "").replace(/^Error:\s*/, "");
  if (/status code 404/i.test(text)) return "update info not found (404), check the update address";
  const status = /status code (\d+)/i.exec(text);
  if (status) return "the update server answered " + status[1] + ", try again later";
  // The host's failure kinds of a server that was reached, before the network words they may hold.
  if (/untrusted certificate/i.test(text)) return "the update server's certificate is not trusted";
  if (/insecure redirect/i.test(text)) return "the update server sent the download to an insecure http address";
  if (/dns|resolve|connection|network|timed out|timeout|failed to fetch|unreachable|refused|interrupted/i.test(text)) {
    return "can't reach the update server, check your internet";
  }
  return text || "something went wrong";
}

/** The feed address: the `updateUrl` setting, or the built-in one. */
export function feedUrl() {
  const own = typeof settings.updateUrl === "string" ? settings.updateUrl.trim() : "";
  return own || UPDATE_FEED;
}

export function updateAvailable() {
  return Boolean(update.latest) && compareVersions(update.latest.version, update.current) > 0;
}

/** Whether this copy can install an update by itself. */
export function canSelfUpdate() {
  return update.installed !== false || Boolean(update.latest && update.latest.portable);
}

const withParam = (url, param) => url + (url.includes("?") ? "&" : "?") + param;

// ---- checking --------------------------------------------------------------------------

let retries = 0;
let retryTimer = null;
let interval = null;

/** Reads the feed; resolves to `update`. */
export async function checkForUpdates({ manual = false } = {}) {
  if (update.status === "checking" || update.status === "installing") return update;
  update.status = "checking";
  update.error = "";
  changed();
  try {
    const feed = feedUrl();
    if (!/^https:\/\//i.test(feed)) throw new Error("the update address must start with https://");
    const text = await invoke("http_get", { url: withParam(feed, "t=" + Date.now()) });
    update.latest = readManifest(text, feed);
    update.links = update.latest.links;
    save("updateLinks", update.links);
    update.checkedAt = Date.now();
    save("updateCheckedAt", update.checkedAt);
    update.status = updateAvailable() ? "available" : "current";
    retries = 0;
  } catch (e) {
    update.status = "error";
    update.error = friendlyError(e);
    if (!manual && settings.autoUpdate && retries < MAX_RETRIES) {
      retries += 1;
      clearTimeout(retryTimer);
      retryTimer = setTimeout(() => {
        retryTimer = null;
        if (settings.autoUpdate) checkForUpdates();
      }, RETRY_MS);
    }
  }
  changed();
  if (update.status === "available") bus.emit("update-available", { manual, latest: update.latest });
  return update;
}

// ---- installing ---------------------------------------------------------------------------

/** Installs the latest version; the host ends the program when that works. */
export async function installUpdate() {
  if (!updateAvailable() || update.status === "installing" || update.status === "checking") return;
  const portable = update.installed === false;
  const pkg = portable ? update.latest.portable : update.latest;
  update.status = "installing";
  update.error = "";
  update.progress = { stage: "download", done: 0, total: (pkg && pkg.size) || 0 };
  changed();
  try {
    if (!pkg) throw new Error("this version can't update itself, get it from the website");
    const { version, notes } = update.latest;
    save("updatePending", { version, notes });
    await invoke("update_install", {
      url: withParam(pkg.url, "v=" + encodeURIComponent(version)),
      sha256: pkg.sha256,
      version,
      portable,
    });
  } catch (e) {
    update.status = "failed";
    update.error = friendlyError(e);
    update.progress = null;
    changed();
    bus.emit("update-failed", update.error);
  }
}

/** Puts the latest offer off until a newer one comes. */
export function dismissUpdate() {
  if (update.latest) setSetting("updateDismissed", update.latest.version);
}

/** Opens a safe https link in the browser, named `name` should that fail; anything else does nothing. */
export function openLink(url, name) {
  const link = safeLink(url);
  if (!link) return;
  openOutside("open_url", { url: link }, name);
}

function onProgress(p) {
  if (update.status !== "installing") return;
  update.progress = p;
  changed();
}

// ---- start-up -----------------------------------------------------------------------------

function announceFinishedUpdate() {
  const last = load("lastVersion", "");
  const pending = load("updatePending", null);
  save("lastVersion", update.current);
  save("updatePending", null);
  if (!last || compareVersions(update.current, last) <= 0) return;
  const notes = pending && pending.version === update.current && Array.isArray(pending.notes) ? pending.notes : [];
  const from = last;
  const to = update.current;
  setTimeout(() => bus.emit("updated", { from, to, notes }), ANNOUNCE_DELAY_MS);
}

function schedule() {
  clearInterval(interval);
  interval = null;
  if (settings.autoUpdate) interval = setInterval(() => checkForUpdates(), CHECK_EVERY_MS);
}

/** Starts the update checks; called once at start-up. */
export async function startUpdates() {
  // Both asked at once, so that start-up's own last invoke stays last.
  const version = invoke("app_version");
  const installed = invoke("app_installed");
  try {
    const v = String(await version).trim();
    if (parseVersion(v)) update.current = v;
  } catch {
    // The built-in version stands.
  }
  try {
    update.installed = (await installed) !== false;
  } catch {
    update.installed = true;
  }
  announceFinishedUpdate();
  listen("update-progress", onProgress);
  schedule();
  bus.on("settings", (change) => {
    if (!change) return;
    if (change.key === "autoUpdate") {
      schedule();
      if (settings.autoUpdate) checkForUpdates();
    } else if (change.key === "updateUrl" && update.status !== "installing") {
      update.latest = null;
      update.status = "idle";
      update.error = "";
      changed();
    }
  });
  setTimeout(() => {
    if (settings.autoUpdate) checkForUpdates();
  }, FIRST_CHECK_MS);
  changed();
}
