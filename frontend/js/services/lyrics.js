// services/lyrics: synced lyrics for the Music panel. Looks a track up on the
// LRCLIB lyrics API through the host's http_get, scores the candidates, keeps
// the answers (40 tracks, oldest out first) and parses LRC text into timed
// lines. Pure parts (`cleanMeta`, `parseLrc`, `lookup` over any fetcher) are
// exported for tests. Uses no bus; runs on the page's script thread.
//
// Everything that comes back is outside text: callers put it in as text.

import { invoke } from "../bridge.js";

export const LYRICS_HOST = "lrclib.net";
const API = "https://" + LYRICS_HOST;
const CACHE_MAX = 40;
// A failed search is remembered this long, so reopening the track does not hammer the service.
const ERROR_RETRY_MS = 30_000;

// ---- track names -------------------------------------------------------------

const TAG = /\s*[([]\s*(?:official|lyric video|lyrics|lyric|audio|video|mv|m\/v|hd|hq|4k|visuali[sz]er|live|explicit|clean|remaster|\d{4} remaster)[^)\]]*[)\]]/gi;
const FEAT_GROUP = /\s*[([]\s*(?:feat|ft)[^)\]]*[)\]]/i;
const FEAT_TAIL = /\s+(?:feat\.?|ft\.?)\s.*$/i;
const BROWSERS = /youtube|chrome|edge|firefox|browser/i;

const text = (v) => (typeof v === "string" ? v : "").trim();

/** The names a lookup uses: video tags, channel suffixes and featured artists taken off. */
export function cleanMeta(media) {
  const m = media || {};
  let title = text(m.title).replace(TAG, "");
  title = title.replace(/\s*\|.*$/, "").trim();
  let artist = text(m.artist).replace(/\s*-\s*topic\s*$/i, "").replace(/vevo\s*$/i, "").trim();

  // Videos carry "Artist - Song" in the title and a channel as the artist.
  const split = /^(.+?)\s+[-–—]\s+(.+)$/.exec(title);
  if (split) {
    const left = split[1].trim();
    if (!artist || BROWSERS.test(text(m.app)) || left.toLowerCase().includes(artist.toLowerCase())) {
      artist = left;
      title = split[2].trim();
    }
  }

  title = title.replace(FEAT_GROUP, "").replace(FEAT_TAIL, "").trim();
  artist = artist.replace(FEAT_TAIL, "").trim();
  const main = artist.split(/\s*[,&;/]\s*/)[0].trim();
  return { title, artist, main, album: text(m.album) };
}

// ---- LRC -----------------------------------------------------------------------

const STAMP = /\[(\d+):(\d+(?:[.:]\d+)?)\]/g;

/** LRC text to timed lines, sorted by time; lines without a time stamp (tags) are skipped. */
export function parseLrc(lrc) {
  const lines = [];
  for (const raw of String(lrc ?? "").split("\n")) {
    const line = raw.replace(/\r$/, "");
    const stamps = [...line.matchAll(STAMP)];
    if (!stamps.length) continue;
    const words = line.replace(/\[[^\]]*\]/g, "").trim();
    for (const [, min, sec] of stamps) {
      const t = Math.round((Number(min) * 60 + Number(sec.replace(":", "."))) * 1000);
      lines.push({ t, text: words });
    }
  }
  return lines.sort((a, b) => a.t - b.t);
}

// ---- lookup ------------------------------------------------------------------------

function apiUrl(path, query) {
  const parts = Object.entries(query)
    .filter(([, v]) => v !== undefined && v !== null && v !== "")
    .map(([k, v]) => k + "=" + encodeURIComponent(v));
  return API + path + (parts.length ? "?" + parts.join("&") : "");
}

// Reads JSON through the host; a reply that is not JSON fails like a failed request.
async function fetchJson(url) {
  return JSON.parse(await invoke("http_get", { url }));
}

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const hasLyrics = (r) => isRecord(r) && Boolean(r.syncedLyrics || r.plainLyrics);

function score(r, dur) {
  let s = r.syncedLyrics ? 2 : r.plainLyrics ? 1 : 0;
  if (dur !== undefined && Math.abs((Number(r.duration) || 0) - dur) <= 3) s += 2;
  return s;
}

/** The best search result: synced over plain, a matching length counts too; earliest on ties. */
export function bestOf(list, dur) {
  let best = null;
  let bestScore = -1;
  for (const r of list) {
    if (!isRecord(r)) continue;
    const s = score(r, dur);
    if (s > bestScore) {
      best = r;
      bestScore = s;
    }
  }
  return best;
}

/** Looks one track up with `get` (url -> parsed JSON); resolves to a lyrics result, never rejects. */
export async function lookup(media, get = fetchJson) {
  const meta = cleanMeta(media);
  if (!meta.title) return { none: true };
  const durMs = Number(media && media.dur_ms) || 0;
  const dur = durMs > 1000 ? Math.round(durMs / 1000) : undefined;
  let hit = null;

  const tryGet = async (query) => {
    try {
      const r = await get(apiUrl("/api/get", query));
      if (isRecord(r)) hit = r;
    } catch {
      // An unknown track is answered with an HTTP error: the next step tries otherwise.
    }
  };

  if (meta.artist) {
    await tryGet({ track_name: meta.title, artist_name: meta.artist, album_name: meta.album, duration: dur });
  }
  if (!hasLyrics(hit) && (meta.album || meta.main !== meta.artist)) {
    await tryGet({ track_name: meta.title, artist_name: meta.main, duration: dur });
  }
  if (!hasLyrics(hit)) {
    const query = meta.main ? { track_name: meta.title, artist_name: meta.main } : { q: meta.title };
    let list;
    try {
      list = await get(apiUrl("/api/search", query));
    } catch (e) {
      return { error: String((e && e.message) || e || "request failed") };
    }
    if (Array.isArray(list) && list.length) hit = bestOf(list, dur) || hit;
  }

  if (!hit) return { none: true };
  if (hit.instrumental === true) return { instrumental: true };
  const lines = typeof hit.syncedLyrics === "string" ? parseLrc(hit.syncedLyrics) : [];
  const plain = typeof hit.plainLyrics === "string" && hit.plainLyrics ? hit.plainLyrics : null;
  return { synced: lines.length ? lines : null, plain, none: !lines.length && !plain };
}

// ---- cache -----------------------------------------------------------------------------

const cache = new Map(); // "title|artist" (raw) -> promise of a result, oldest first

export const trackKey = (media) => String((media && media.title) ?? "") + "|" + String((media && media.artist) ?? "");

/** The promise of the lyrics of a track, shared by every caller; never rejects. */
export function getLyrics(media) {
  const key = trackKey(media);
  if (!cache.has(key)) {
    if (cache.size >= CACHE_MAX) cache.delete(cache.keys().next().value);
    const promise = lookup(media).catch((e) => ({ error: String((e && e.message) || e) }));
    cache.set(key, promise);
    promise.then((r) => {
      if (!r.error) return;
      setTimeout(() => {
        if (cache.get(key) === promise) cache.delete(key);
      }, ERROR_RETRY_MS);
    });
  }
  return cache.get(key);
}
