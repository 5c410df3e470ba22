// preview: the host's stand-in when the page runs in a plain browser. Answers
// commands with plausible fake replies (`answer`), delivers fake events to the
// subscribers it is given (`follow`) and, once app_ready comes, starts a feed
// of them. Loaded by the bridge alone, and only outside the program, so the
// page inside the program never carries it. Uses no bus. `window.mock` lets a
// person at the browser console change a few replies and emit events by hand.

import { mockArt, mockLogo, mockShot } from "./preview-pictures.js";

// ---- state -----------------------------------------------------------

const mockHandlers = new Map(); // event name -> handlers in registration order
let mockMedia = {
  has: true, title: "Demo Song", artist: "Demo Artist", album: "Demo Album", app: "Spotify",
  playing: true, pos_ms: 42000, dur_ms: 200000, updated_ms: Date.now(), key: "mock",
};
let mockVol = { available: true, level: 0.45, muted: false, has_mic: true, mic_muted: false };
let mockStarted = false;

const mockOverrides = () => globalThis.mock || {};
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Name and desktop entry id, as the host lists the apps of this desktop's menu.
const MOCK_APPS = [
  ["Spotify", "spotify"], ["Visual Studio Code", "code"], ["Google Chrome", "google-chrome"], ["Discord", "discord"],
  ["LibreOffice Writer", "libreoffice-writer"], ["LibreOffice Calc", "libreoffice-calc"], ["GIMP", "gimp"],
  ["Steam", "steam"], ["Thunderbird", "thunderbird"], ["Telegram", "org.telegram.desktop"],
  ["OBS Studio", "com.obsproject.Studio"], ["Files", "org.gnome.Nautilus"], ["Image Viewer", "org.gnome.eog"],
  ["Terminal", "org.gnome.Terminal"], ["VLC media player", "vlc"],
];

const SITE = "https://zarvel-notch.app";

// ---- commands ----------------------------------------------------------

export async function answer(cmd, args) {
  args = args || {};
  switch (cmd) {
    case "app_ready":
      setTimeout(startMock, 100);
      return undefined;
    case "media_cmd":
      if (args.action === "play_pause") {
        mockMedia = { ...mockMedia, playing: !mockMedia.playing, updated_ms: Date.now() };
      } else if (args.action === "seek") {
        mockMedia = { ...mockMedia, pos_ms: args.value, updated_ms: Date.now() };
      }
      mockEmit("media", mockMedia);
      return undefined;
    case "volume_set":
      mockVol = { ...mockVol, level: args.level };
      mockEmit("volume", mockVol);
      return undefined;
    case "volume_mute":
      mockVol = { ...mockVol, muted: !mockVol.muted };
      mockEmit("volume", mockVol);
      return undefined;
    case "mic_mute":
      mockVol = { ...mockVol, mic_muted: !mockVol.mic_muted };
      mockEmit("volume", mockVol);
      return undefined;
    case "autostart_get":
      return false;
    case "file_info":
      return (args.paths || []).map(mockFileInfo);
    case "shelf_drag":
      throw "Dragging files out works in the desktop app only";
    case "apps_list":
      await wait(300);
      return MOCK_APPS.map(([name, id]) => ({ name, target: "shell:AppsFolder\\" + id }));
    case "launch_app":
      console.log("[mock] launch", args.target, args.args ?? "");
      return undefined;
    case "http_get":
      return mockHttpGet(String(args.url ?? ""));
    case "app_version":
      return mockOverrides().version || "1.0.0";
    case "app_installed":
      return "installed" in mockOverrides() ? mockOverrides().installed : true;
    case "update_install":
      return mockInstall(args.version);
    case "open_url":
      window.open(args.url, "_blank", "noopener");
      return undefined;
    case "set_hit_rect":
      globalThis.__hit = args;
      return undefined;
    case "clip_save_image":
      return "/home/you/Pictures/zarvel notch/Clipboard.png";
    default:
      console.log("[mock invoke]", cmd, args);
      return null;
  }
}

function mockFileInfo(path) {
  path = String(path);
  const name = path.slice(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);
  const dot = path.lastIndexOf(".");
  return { path, name, ext: dot < 0 ? "" : path.slice(dot + 1), size: 123456, is_dir: false, exists: true, thumb: null };
}

async function mockHttpGet(url) {
  let parsed = null;
  try {
    parsed = new URL(url);
  } catch {
    // not absolute: the browser's fetch decides
  }
  if (parsed) {
    if (parsed.hostname.endsWith("finance.yahoo.com") && parsed.pathname.includes("/chart/")) {
      return JSON.stringify(mockChart(url));
    }
    if (parsed.hostname.includes("lrclib")) return JSON.stringify(mockLyrics(url));
    // ---- weather (geocoding and forecast) ----
    if (parsed.hostname.endsWith("open-meteo.com")) return JSON.stringify(mockWeather(parsed));
    if (parsed.pathname.endsWith("/update.json")) return mockManifest();
  }
  const response = await fetch(url);
  // As the host's http_get: a status of 400 or above is a failure, not an answer.
  if (response.status >= 400) {
    throw response.url + ": status code " + response.status + (response.redirected ? " (redirected from " + url + ")" : "");
  }
  return response.text();
}

// ---- events -------------------------------------------------------------

// Preview subscriptions last for the life of the page.
export function follow(name, fn) {
  const list = mockHandlers.get(name) || [];
  list.push(fn);
  mockHandlers.set(name, list);
  return () => {};
}

function mockEmit(name, payload) {
  if (name === "notif" && payload && typeof payload === "object" && !("icon" in payload)) {
    payload = { ...payload, icon: mockLogo(payload.app) };
  }
  for (const fn of mockHandlers.get(name) || []) {
    try {
      fn(payload);
    } catch (err) {
      console.error("preview listener failed:", name, err);
    }
  }
}

function startMock() {
  if (mockStarted) return;
  mockStarted = true;

  const island = document.querySelector("#island");
  if (island) {
    island.addEventListener("pointerenter", () => mockEmit("hover", true));
    island.addEventListener("pointerleave", () => mockEmit("hover", false));
  }

  mockEmit("env", { admin: false });
  mockEmit("media", mockMedia);
  mockEmit("media-art", { key: "mock", url: mockArt() });
  mockEmit("volume", mockVol);
  mockEmit("brightness", { supported: true, value: 70 });
  mockEmit("bt", { devices: ["AirPods Pro"] });
  mockEmit("notif-status", { available: true, reason: "" });

  let rx = 0;
  setInterval(() => {
    rx = Math.max(0, rx + (Math.random() * 2 - 1) * 200000);
    mockEmit("sys", {
      cpu: 10 + Math.random() * 30,
      gpu: 5 + Math.random() * 20,
      temp: 48 + Math.random() * 6,
      ram_used: 9.2e9,
      ram_total: 16e9,
      net_rx: rx,
      net_tx: rx / 6,
      battery: { has: true, charging: false, plugged: false, percent: 76, secs_left: 9000 },
      fullscreen: false,
      app: "code",
      app_path: "/usr/share/code/code",
      mic: [],
      cam: [],
      idle_secs: 0,
      ...(mockOverrides().sys || {}),
    });
  }, 1000);

  setTimeout(() => mockEmit("clip", "Hello from the clipboard 👋"), 1200);
  setTimeout(() => mockEmit("notif", { id: 1, app: "WhatsApp", title: "Maya", body: "Are we still meeting at 3?" }), 2500);
  setTimeout(() => mockEmit("clip-image", { id: 1, thumb: mockShot(), w: 1920, h: 1080 }), 6000);

  globalThis.mock = { ...mockOverrides(), emit: mockEmit };
}

// ---- web replies ---------------------------------------------------------

const MOCK_QUOTES = {
  "^JKSE": [7180, "IDR", "Jakarta"],
  "GC=F": [2385, "USD", "COMEX"],
  "SI=F": [29.4, "USD", "COMEX"],
  "^KS11": [2620, "KRW", "KSE"],
  "^IXIC": [16800, "USD", "Nasdaq"],
  "^GSPC": [5480, "USD", "S&P"],
  "^DJI": [39100, "USD", "DJI"],
  "^N225": [38600, "JPY", "Osaka"],
  "^HSI": [17800, "HKD", "HKSE"],
  "BTC-USD": [64200, "USD", "Crypto"],
  "ETH-USD": [3400, "USD", "Crypto"],
  "IDR=X": [16180, "IDR", "FX"],
};

const MOCK_RANGES = {
  "1d": [78, 300, 0.0016],
  "5d": [130, 900, 0.003],
  "1mo": [160, 14400, 0.006],
  "6mo": [126, 86400, 0.012],
  "1y": [250, 86400, 0.012],
  "5y": [260, 604800, 0.03],
};

// The chart must come out the same on every engine: the seed is folded in
// ordinary doubles and then cut to 32 bits, and the generator steps in exact
// unsigned 32-bit arithmetic.
function seededRandom(seed) {
  return () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 4294967296;
  };
}

function mockChart(url) {
  const afterChart = url.slice(url.indexOf("/chart/") + "/chart/".length);
  const rawSymbol = afterChart.split("?")[0];
  let symbol;
  try {
    symbol = decodeURIComponent(rawSymbol);
  } catch {
    symbol = rawSymbol;
  }
  const query = url.includes("?") ? url.slice(url.indexOf("?") + 1) : "";
  const range = new URLSearchParams(query).get("range") || "1d";

  let fold = 7;
  const text = symbol + range;
  for (let i = 0; i < text.length; i++) fold = fold * 31 + text.charCodeAt(i);
  const seed = fold >>> 0;
  const random = seededRandom(seed);

  // Symbol and range come from the page's URL: only the tables' own entries count.
  const [base, currency, exchangeName] = Object.hasOwn(MOCK_QUOTES, symbol) ? MOCK_QUOTES[symbol] : [100 + (seed % 900), "USD", "Demo"];
  const [n, step, vol] = MOCK_RANGES[Object.hasOwn(MOCK_RANGES, range) ? range : "1d"];
  const now = Math.floor(Date.now() / 1000);
  const round = (v, d) => Math.round(v * 10 ** d) / 10 ** d;

  let v = base * (1 - (random() - 0.45) * vol * 6);
  const start = v;
  const timestamp = [];
  const close = [];
  for (let i = 0; i < n; i++) {
    v = v * (1 + (random() - 0.485) * vol);
    timestamp.push(now - (n - i) * step);
    close.push(round(v, base < 50 ? 3 : 2));
  }
  return {
    chart: {
      result: [{
        meta: {
          currency,
          exchangeName,
          regularMarketPrice: close[close.length - 1],
          chartPreviousClose: round(start, 2),
          regularMarketDayHigh: Math.max(...close),
          regularMarketDayLow: Math.min(...close),
          regularMarketTime: now,
        },
        timestamp,
        indicators: { quote: [{ close }] },
      }],
    },
  };
}

// ---- weather ------------------------------------------------------------------

// One fixed place and a mild afternoon, in either unit.
function mockWeather(url) {
  if (url.pathname.endsWith("/search")) {
    const name = url.searchParams.get("name") || "Jakarta";
    return { results: [{ latitude: -6.2, longitude: 106.85, name: name.charAt(0).toUpperCase() + name.slice(1) }] };
  }
  const f = url.searchParams.get("temperature_unit") === "fahrenheit";
  const t = (c) => (f ? Math.round((c * 9) / 5 + 32) : c);
  return {
    current: { temperature_2m: t(29.4), weather_code: 2, is_day: 1, apparent_temperature: t(33.1) },
    daily: { temperature_2m_max: [t(31.8)], temperature_2m_min: [t(24.6)] },
  };
}

const MOCK_LYRIC_LINES = [
  "(intro)", "This is a demo line", "Lyrics scroll with the song", "The current line is highlighted",
  "Click a line to jump there", "Another demo line", "And one more for testing", "(outro)",
];

function mockLyrics(url) {
  const two = (n) => String(n).padStart(2, "0");
  const synced = MOCK_LYRIC_LINES.map((line, i) => {
    const secs = i * 8;
    return `[${two(Math.floor(secs / 60))}:${two(secs % 60)}.00] ${line}`;
  });
  const record = {
    trackName: "Demo Song",
    artistName: "Demo Artist",
    duration: 200,
    instrumental: false,
    plainLyrics: MOCK_LYRIC_LINES.join("\n"),
    syncedLyrics: synced.join("\n"),
  };
  return url.includes("/api/search") ? [record] : record;
}

async function mockManifest() {
  await wait(350);
  const { update, version } = mockOverrides();
  if (update instanceof Error) throw update;
  if (typeof update === "string") return update;
  return JSON.stringify({
    version: version || "1.0.0",
    url: SITE + "/download/zarvel-notch-setup",
    sha256: "0".repeat(64),
    size: 2477472,
    page: SITE + "/download",
    links: { discord: "https://discord.gg/zarvel-notch" },
    ...(update && typeof update === "object" ? update : {}),
  });
}

async function mockInstall(version) {
  const total = 2477472;
  for (let done = 0; done < total; done = Math.min(total, done + 310000)) {
    mockEmit("update-progress", { stage: "download", done, total });
    await wait(140);
    const fail = mockOverrides().updateFail;
    if (fail && done > total / 2) throw String(fail);
  }
  mockEmit("update-progress", { stage: "download", done: total, total });
  await wait(200);
  mockEmit("update-progress", { stage: "verify", done: 0, total: 0 });
  await wait(400);
  mockEmit("update-progress", { stage: "install", done: 0, total: 0 });
  console.log("[mock] the desktop app would now install", version, "and restart");
  return undefined;
}
