// store: the front end's shared memory. Owns the in-page bus, persistence over
// local storage (every record under "zarvel." + key, written whole), the user's
// settings with their defaults and migration, the feature switches, the tab
// order, the runtime state the host's events fill, and the theme tables.
// Emits on the bus: "settings" {key, value} and "feature" {id, on}. Hears nothing.
// Evaluated right after bridge, so the settings are loaded, migrated and written
// back before any other module reads them. Never calls the host.

import { PANEL_REGISTRY } from "./panels/registry.js";

const PREFIX = "zarvel.";
const SETTINGS_VERSION = 3;

// ---- bus ------------------------------------------------------------------

const listeners = new Map(); // name -> Set of functions (a function added twice is one listener)

export const bus = {
  on(name, fn) {
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    set.add(fn);
    return () => set.delete(fn);
  },
  // Synchronous and nesting: a listener may emit, and that emit is delivered
  // before this one moves on. One listener throwing never starves the rest.
  emit(name, payload) {
    const set = listeners.get(name);
    if (!set) return;
    for (const fn of [...set]) {
      try {
        fn(payload);
      } catch (err) {
        console.error("bus listener failed:", name, err);
      }
    }
  },
};

// ---- storage ----------------------------------------------------------------

function storage() {
  // Reading the property itself may throw (storage disabled by the browser).
  return globalThis.localStorage;
}

export function load(key, fallback) {
  try {
    const text = storage().getItem(PREFIX + key);
    if (text === null || text === undefined) return fallback;
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

export function save(key, value) {
  try {
    storage().setItem(PREFIX + key, JSON.stringify(value));
  } catch {
    // Full or unavailable storage: the write is lost, the page goes on.
  }
}

function isRecord(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

function deepFreeze(v) {
  if (v && typeof v === "object") {
    for (const x of Object.values(v)) deepFreeze(x);
    Object.freeze(v);
  }
  return v;
}

const clone = (v) => JSON.parse(JSON.stringify(v));

// ---- tables -------------------------------------------------------------------

export const TAB_IDS = deepFreeze(PANEL_REGISTRY.map((p) => p.id));

// Panels without a switch are always shown.
const ALWAYS_SHOWN = new Set(PANEL_REGISTRY.filter((p) => p.defaultOn === null).map((p) => p.id));

export const DEFAULT_FEATURES = deepFreeze({
  ...Object.fromEntries(PANEL_REGISTRY.filter((p) => p.defaultOn !== null).map((p) => [p.id, p.defaultOn])),
  lyrics: true, greeting: true, hourlyBlink: true, clipImages: true, shotActivity: true,
});

// Frozen: the live settings always get their own copies of lists and objects.
export const DEFAULTS = deepFreeze({
  style: "vurev",
  idleSize: "m",
  accent: "blue",
  background: "gradient",
  gradient: "midnight",
  gradientAdaptive: true,
  gradientStrength: "medium",
  gradientMotion: true,
  glow: false,
  aurora: true,
  mascot: false,
  statusDot: true,
  reduceMotion: false,
  nightMode: true,
  nightFrom: "21:00",
  nightTo: "06:00",
  clock24: true,
  font: "system",
  fontCustom: "",
  userName: "",
  idleWidget: "clock",
  clockOnMinute: false,
  showBatteryWhen: "low",
  workMode: false,
  openOn: "hover",
  hoverDelay: 260,
  hoverReach: 0,
  peekDistance: 45,
  peek: true,
  dblAction: "playpause",
  appHotkeys: false,
  scrollAction: "widget",
  hideFullscreen: true,
  alwaysOnTop: true,
  tuck: "near",
  autoUpdate: true,
  updateDismissed: "",
  updateUrl: "",
  tabOrder: [],
  notifShow: true,
  notifPreview: true,
  osdVolume: true,
  osdBrightness: true,
  osdCaps: true,
  trackChange: true,
  chargeAnim: true,
  btNotify: true,
  downloadActivity: true,
  meetingMode: false,
  city: "Jakarta",
  geo: null,
  units: "c",
  liveWidgets: [],
  focusMin: 25,
  breakMin: 5,
  longMin: 15,
  lastCountdown: 300,
  stocks: ["^JKSE", "GC=F", "^KS11", "^IXIC", "^GSPC", "^DJI", "^N225", "BTC-USD", "IDR=X"],
  stockRange: "1d",
  features: {},
});

// The entry of a table for an id read from settings or outside: only the
// table's own keys count (a hand-edited "toString" or "constructor" names no
// entry), and anything else gets the entry of `fallbackId`.
export function entryOf(table, id, fallbackId) {
  return table[typeof id === "string" && Object.hasOwn(table, id) ? id : fallbackId];
}

// Accent id -> colour.
export const ACCENTS = deepFreeze({
  blue: "#0a84ff", green: "#30d158", orange: "#ff9f0a", pink: "#ff375f",
  purple: "#bf5af2", teal: "#64d2ff", yellow: "#ffd60a", white: "#f2f2f7",
});

// Gradient id -> {name, colors: [first, second]}.
export const GRADIENTS = deepFreeze({
  midnight: { name: "Midnight", colors: ["#5e5ce6", "#bf5af2"] },
  sunset: { name: "Sunset", colors: ["#ff9f0a", "#ff375f"] },
  ocean: { name: "Ocean", colors: ["#0a84ff", "#30d5c8"] },
  aurora: { name: "Aurora", colors: ["#30d158", "#5e5ce6"] },
  rose: { name: "Rose", colors: ["#ff375f", "#bf5af2"] },
  forest: { name: "Forest", colors: ["#34c759", "#00c7be"] },
  graphite: { name: "Graphite", colors: ["#8e8e93", "#48484a"] },
});

// Font id -> {name, stack}; a null stack means the stylesheet's own stacks
// ("custom" is built from the fontCustom setting by its user).
export const FONTS = deepFreeze({
  system: { name: "System (desktop font)", stack: null },
  segoe: { name: "Segoe UI", stack: '"Segoe UI Variable Text", "Segoe UI", sans-serif' },
  inter: { name: "Inter", stack: 'Inter, "Segoe UI", sans-serif' },
  rounded: { name: "Rounded", stack: '"SF Pro Rounded", Nunito, "Varela Round", "Segoe UI", sans-serif' },
  arial: { name: "Arial / Helvetica", stack: "Arial, Helvetica, sans-serif" },
  verdana: { name: "Verdana", stack: "Verdana, Tahoma, sans-serif" },
  serif: { name: "Serif (Georgia)", stack: 'Georgia, Cambria, "Times New Roman", serif' },
  mono: { name: "Monospace", stack: '"Cascadia Code", "JetBrains Mono", Consolas, monospace' },
  comic: { name: "Comic Sans", stack: '"Comic Sans MS", "Comic Neue", cursive' },
  custom: { name: "Custom…", stack: null },
});

// ---- settings -------------------------------------------------------------

function loadSettings() {
  let stored = load("settings", {});
  // Whatever is in storage loads: a stored null, list or number is no settings.
  stored = isRecord(stored) ? { ...stored } : {};
  const version = Number(stored.settingsVersion) || 1;
  if (version < 2) {
    delete stored.icsUrls;
    delete stored.agendaLeadMin;
    stored.meetingMode = false;
  }
  const live = clone(DEFAULTS);
  for (const [key, value] of Object.entries(stored)) {
    if (key === "__proto__") continue; // would re-parent the settings object
    live[key] = value;
  }
  live.settingsVersion = SETTINGS_VERSION;
  live.features = { ...DEFAULT_FEATURES, ...(isRecord(stored.features) ? stored.features : {}) };
  save("settings", live);
  return live;
}

export const settings = loadSettings();

export function setSetting(key, value) {
  settings[key] = value;
  save("settings", settings);
  bus.emit("settings", { key, value });
}

export function featureOn(id) {
  if (ALWAYS_SHOWN.has(id)) return true;
  return settings.features?.[id] === true;
}

export function setFeature(id, on) {
  const value = Boolean(on);
  settings.features = { ...settings.features, [id]: value };
  save("settings", settings);
  bus.emit("settings", { key: "features", value: settings.features });
  bus.emit("feature", { id, on: value });
}

// ---- tab order --------------------------------------------------------------

export function tabOrder() {
  const stored = Array.isArray(settings.tabOrder) ? settings.tabOrder : [];
  return [...new Set([...stored.filter((id) => TAB_IDS.includes(id)), ...TAB_IDS])];
}

// Places the given ids, in their new order, on the places they hold in the
// full order; every other id (hidden tabs) keeps its place.
export function reorderTabs(subset) {
  const moved = [...new Set((subset || []).filter((id) => TAB_IDS.includes(id)))];
  const members = new Set(moved);
  let next = 0;
  const order = tabOrder().map((id) => (members.has(id) ? moved[next++] : id));
  setSetting("tabOrder", order);
}

// ---- runtime state -------------------------------------------------------------

function loadNotifications() {
  const list = load("notifications", []);
  return Array.isArray(list) ? list : [];
}

export const state = {
  media: { has: false },
  art: null,
  artColors: null,
  volume: { available: false, level: 0, muted: false, has_mic: false, mic_muted: false },
  brightness: { supported: false, value: 0 },
  sys: { battery: { has: false }, mic: [], cam: [] },
  bt: { devices: [] },
  downloads: { items: [] },
  notifStatus: { available: false, reason: "" },
  notifications: loadNotifications(),
  unread: 0,
  weather: null,
  live: {},
  env: { admin: false, tray: false },
  paused: false,
};
