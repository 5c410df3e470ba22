// icons: the named line icons every view draws inline (24 by 24, in the text
// colour of their surroundings), a battery gauge drawn from a percentage, the
// emoji and label of a WMO weather code, and the program's logo. All markup
// here is our own fixed drawing; no outside text ever enters it, except the
// caller's class name, which is escaped. Emits and hears no bus events.

import { esc } from "./util.js";

const SOLID = 'fill="currentColor" stroke="none"';

// Inner parts of the svg elements. Solid shapes carry their own fill.
const ICONS = {
  // media
  play: `<path ${SOLID} d="M7 4.8v14.4a1 1 0 0 0 1.5.86l11.5-7.2a1 1 0 0 0 0-1.72L8.5 3.94A1 1 0 0 0 7 4.8z"/>`,
  pause: `<rect ${SOLID} x="6" y="4.5" width="4.2" height="15" rx="1.2"/><rect ${SOLID} x="13.8" y="4.5" width="4.2" height="15" rx="1.2"/>`,
  next: `<path ${SOLID} d="M5 5.5v13a.9.9 0 0 0 1.4.75L15.5 13v5.5a1 1 0 0 0 2 0v-13a1 1 0 0 0-2 0V11L6.4 4.75A.9.9 0 0 0 5 5.5z"/>`,
  prev: `<path ${SOLID} d="M19 5.5v13a.9.9 0 0 1-1.4.75L8.5 13v5.5a1 1 0 0 1-2 0v-13a1 1 0 0 1 2 0V11l9.1-6.25A.9.9 0 0 1 19 5.5z"/>`,
  music: `<path d="M9 18V5.5l11-2V16"/><circle cx="6.5" cy="18" r="2.5"/><circle cx="17.5" cy="16" r="2.5"/>`,
  lyrics: `<path d="M4 6h11M4 10h9M4 14h6"/><path d="M17 19V9l4-1"/><circle cx="15" cy="19" r="2"/>`,
  vol0: `<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M16.5 9.5l5 5M21.5 9.5l-5 5"/>`,
  vol1: `<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M15.5 9.5a3.5 3.5 0 0 1 0 5"/>`,
  vol2: `<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M15.5 9.5a3.5 3.5 0 0 1 0 5M18.5 6.5a7.5 7.5 0 0 1 0 11"/>`,
  // tabs and menus
  grid: `<rect x="4" y="4" width="6.5" height="6.5" rx="1.6"/><rect x="13.5" y="4" width="6.5" height="6.5" rx="1.6"/><rect x="4" y="13.5" width="6.5" height="6.5" rx="1.6"/><rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.6"/>`,
  bell: `<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15z"/><path d="M10 20.5a2 2 0 0 0 4 0"/>`,
  tray: `<path d="M4 13.5l2.5-8h11l2.5 8v5a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 18.5z"/><path d="M4 13.5h4.5l1 2h5l1-2H20"/>`,
  timer: `<circle cx="12" cy="13.5" r="7"/><path d="M12 10v3.5l2.5 1.5M10 3h4"/>`,
  checklist: `<path d="M4 6.5l1.5 1.5 3-3M4 13.5l1.5 1.5 3-3"/><path d="M11.5 7h8.5M11.5 14h8.5M11.5 19.5h8.5"/>`,
  note: `<path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M14 3.5V8.5h5M9 12.5h7M9 16h5"/>`,
  clip: `<rect x="6" y="4.5" width="12" height="16" rx="2"/><path d="M9.5 4.5V3.5h5v1M9.5 10h5M9.5 14h5"/>`,
  calc: `<rect x="5.5" y="3" width="13" height="18" rx="2.2"/><path d="M8.5 7h7M8.5 11.5h.01M12 11.5h.01M15.5 11.5h.01M8.5 15h.01M12 15h.01M15.5 15v3M8.5 18.2h.01M12 18.2h.01"/>`,
  alarm: `<circle cx="12" cy="13" r="7"/><path d="M12 9.5V13l2 2M4.5 5.5l3-2.5M19.5 5.5l-3-2.5"/>`,
  chart: `<path d="M4 19.5h16"/><path d="M5 15l4.5-5 3.5 3 6-7"/><path d="M15 6h4v4"/>`,
  stats: `<path d="M5.5 20v-6M10 20V9M14.5 20v-9M19 20V5"/>`,
  cpu: `<rect x="6.5" y="6.5" width="11" height="11" rx="2"/><rect x="9.5" y="9.5" width="5" height="5" rx=".8"/><path d="M9.5 3.5v3M14.5 3.5v3M9.5 17.5v3M14.5 17.5v3M3.5 9.5h3M3.5 14.5h3M17.5 9.5h3M17.5 14.5h3"/>`,
  live: `<circle ${SOLID} cx="12" cy="12" r="2.6"/><path d="M7.8 7.8a6 6 0 0 0 0 8.4M16.2 7.8a6 6 0 0 1 0 8.4M5 5a10 10 0 0 0 0 14M19 5a10 10 0 0 1 0 14"/>`,
  sliders: `<path d="M5 7h9M18 7h1M5 17h1M10 17h9"/><circle cx="16" cy="7" r="2"/><circle cx="8" cy="17" r="2"/>`,
  gear: `<circle cx="12" cy="12" r="3"/><path d="M12 3.5l1.6 2.2 2.7-.6.6 2.7 2.4 1.4-1 2.6 1 2.6-2.4 1.4-.6 2.7-2.7-.6L12 20.5l-1.6-2.2-2.7.6-.6-2.7-2.4-1.4 1-2.6-1-2.6 2.4-1.4.6-2.7 2.7.6z"/>`,
  open: `<path d="M13.5 4.5H19.5V10.5M19.5 4.5l-8.5 8.5"/><path d="M17 14v4.5A1.5 1.5 0 0 1 15.5 20h-10A1.5 1.5 0 0 1 4 18.5v-10A1.5 1.5 0 0 1 5.5 7H10"/>`,
  refresh: `<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.5 4.5v4h-4"/>`,
  pauseCircle: `<circle cx="12" cy="12" r="8"/><path d="M10 9v6M14 9v6"/>`,
  power: `<path d="M12 3.5v8"/><path d="M7 6.5a7.5 7.5 0 1 0 10 0"/>`,
  // status and cards
  sun: `<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"/>`,
  bolt: `<path ${SOLID} d="M13.5 2.5L5 13.5h6l-1 8 8.5-11h-6z"/>`,
  mic: `<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21"/>`,
  micOff: `<path d="M15 10V6a3 3 0 0 0-5.7-1.3M9 9v2a3 3 0 0 0 4.6 2.5"/><path d="M5.5 11a6.5 6.5 0 0 0 10.4 5.2M18.5 11a6.4 6.4 0 0 1-.5 2.5M12 17.5V21M4 4l16 16"/>`,
  cam: `<rect x="3" y="6.5" width="13" height="11" rx="2"/><path d="M16 10.5l5-3v9l-5-3"/>`,
  phoneDown: `<path d="M3 13.5c5-4.5 13-4.5 18 0l-2.3 2.6-3.5-1.5v-2.4a10 10 0 0 0-6.4 0v2.4l-3.5 1.5z"/>`,
  bt: `<path d="M7 7.5l10 9-5 4.5V3l5 4.5-10 9"/>`,
  capslock: `<path d="M12 4l7 7.5h-3.5v3h-7v-3H5z"/><path d="M8.5 18.5h7"/>`,
  warn: `<path d="M12 4l9 15.5H3z"/><path d="M12 10v4M12 17h.01"/>`,
  download: `<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5"/><path d="M5 19.5h14"/>`,
  upload: `<path d="M12 15V4M7.5 8.5L12 4l4.5 4.5"/><path d="M5 19.5h14"/>`,
  stopwatch: `<circle cx="12" cy="13.5" r="7"/><path d="M12 13.5V10M10 3h4M12 3v3.5M18 7l1.5-1.5"/>`,
  image: `<rect x="3.5" y="5" width="17" height="14" rx="2"/><circle cx="9" cy="10" r="1.6"/><path d="M20.5 16l-5-5-8.5 8"/>`,
  scissors: `<circle cx="6.5" cy="7" r="2.5"/><circle cx="6.5" cy="17" r="2.5"/><path d="M8.6 8.4L20 17M8.6 15.6L20 7"/>`,
  lock: `<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>`,
  eye: `<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>`,
  sparkle: `<path d="M12 3.5l1.8 5.2 5.2 1.8-5.2 1.8L12 17.5l-1.8-5.2L5 10.5l5.2-1.8z"/><path d="M18.5 16.5l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z"/>`,
  heart: `<path ${SOLID} d="M12 20.5l-1.3-1.2C5.9 15 3 12.4 3 8.9 3 6.1 5.1 4 7.8 4c1.6 0 3.1.7 4.2 1.9C13.1 4.7 14.6 4 16.2 4 18.9 4 21 6.1 21 8.9c0 3.5-2.9 6.1-7.7 10.4z"/>`,
  discord: `<path ${SOLID} d="M19.3 5.6A16.5 16.5 0 0 0 15.2 4.3l-.5 1a15 15 0 0 0-5.4 0l-.5-1a16.5 16.5 0 0 0-4.1 1.3C2.1 9.5 1.4 13.3 1.8 17a16.6 16.6 0 0 0 5 2.5l1.1-1.7c-.6-.2-1.2-.5-1.7-.9l.4-.3a11.8 11.8 0 0 0 10.8 0l.4.3c-.5.4-1.1.7-1.7.9l1.1 1.7a16.6 16.6 0 0 0 5-2.5c.5-4.3-.8-8.1-2.9-11.4zM8.7 14.7c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2zm6.6 0c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2z"/>`,
  info: `<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5M12 7.5h.01"/>`,
  // controls
  check: `<path d="M5 12.5l4.5 4.5L19 7.5"/>`,
  x: `<path d="M6 6l12 12M18 6L6 18"/>`,
  plus: `<path d="M12 5v14M5 12h14"/>`,
  minus: `<path d="M5 12h14"/>`,
  trash: `<path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5"/>`,
  folder: `<path d="M3.5 6.5a1.5 1.5 0 0 1 1.5-1.5h4.5l2 2.5H19a1.5 1.5 0 0 1 1.5 1.5v9a1.5 1.5 0 0 1-1.5 1.5H5a1.5 1.5 0 0 1-1.5-1.5z"/>`,
  back: `<path d="M15 5l-7 7 7 7"/>`,
  search: `<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>`,
  edit: `<path d="M4 20l4.2-1 11-11a2.1 2.1 0 0 0-3-3l-11 11z"/><path d="M14.5 6.5l3 3"/>`,
  globe: `<circle cx="12" cy="12" r="8.5"/><path d="M3.5 12h17M12 3.5c2.5 2.4 3.6 5.2 3.6 8.5s-1.1 6.1-3.6 8.5c-2.5-2.4-3.6-5.2-3.6-8.5S9.5 5.9 12 3.5z"/>`,
  filePlus: `<path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M14 3.5V8.5h5M12.5 11v6M9.5 14h6"/>`,
  copy: `<rect x="8.5" y="8.5" width="11.5" height="11.5" rx="2"/><path d="M15.5 8.5V5.5A1.5 1.5 0 0 0 14 4H5.5A1.5 1.5 0 0 0 4 5.5V14a1.5 1.5 0 0 0 1.5 1.5h3"/>`,
  save: `<path d="M5 4h11.5L20 7.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"/><path d="M8 4v5h7V4M8 20v-6h8v6"/>`,
  repeat: `<path d="M17 3.5l3 3-3 3"/><path d="M4 11.5v-2a3 3 0 0 1 3-3h13M7 20.5l-3-3 3-3"/><path d="M20 12.5v2a3 3 0 0 1-3 3H4"/>`,
  chevron: `<path d="M7 10l5 5 5-5"/>`,
  calendar: `<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4"/>`,
  bookmark: `<path d="M6.5 4h11v16.5L12 16.5l-5.5 4z"/>`,
  bookmarkFill: `<path ${SOLID} d="M6.5 4h11v16.5L12 16.5l-5.5 4z"/>`,
  pin: `<path d="M9 4h6l-1 6 3.5 3.5h-11L10 10z"/><path d="M12 13.5V20.5"/>`,
  pinFill: `<path ${SOLID} d="M9 4h6l-1 6 3.5 3.5h-11L10 10z"/><path d="M12 13.5V20.5"/>`,
  backspace: `<path d="M8.5 5.5H20v13H8.5L3 12z"/><path d="M11.5 9.5l5 5M16.5 9.5l-5 5"/>`,
  sqrt: `<path d="M3.5 13h3l3 6.5L14 4.5h6.5"/>`,
  // rich-text tools
  bold: `<path d="M7 4.5h6a3.5 3.5 0 0 1 0 7H7zM7 11.5h7a4 4 0 0 1 0 8H7z"/>`,
  italic: `<path d="M10.5 4.5h7M6.5 19.5h7M14 4.5l-4 15"/>`,
  underline: `<path d="M7 4.5v6a5 5 0 0 0 10 0v-6M5.5 20h13"/>`,
  strike: `<path d="M4.5 12h15M16.5 7.5c-.7-1.8-2.4-3-4.6-3-2.6 0-4.4 1.4-4.4 3.4 0 1.4.8 2.4 2.5 3.1M8 16.5c.7 1.9 2.5 3 4.7 3 2.7 0 4.5-1.5 4.5-3.5 0-.7-.2-1.3-.6-1.8"/>`,
  heading: `<path d="M6 4.5v15M18 4.5v15M6 12h12"/>`,
  listBullet: `<circle ${SOLID} cx="5" cy="6.5" r="1.4"/><circle ${SOLID} cx="5" cy="12" r="1.4"/><circle ${SOLID} cx="5" cy="17.5" r="1.4"/><path d="M9.5 6.5H20M9.5 12H20M9.5 17.5H20"/>`,
  listNumber: `<path d="M4 5h1.5v4M4 9h3M4 14.5a1.5 1.5 0 1 1 2.6 1L4 18.5h3M10.5 6.5H20M10.5 12H20M10.5 17.5H20"/>`,
  highlight: `<path d="M14.5 4.5l5 5-8 8h-5v-5z"/><path d="M4 20.5h16"/>`,
  eraser: `<path d="M8.5 19.5L3.8 14.8a1.5 1.5 0 0 1 0-2.1L12.7 3.8a1.5 1.5 0 0 1 2.1 0l5.4 5.4a1.5 1.5 0 0 1 0 2.1l-8.3 8.2z"/><path d="M8.5 19.5H20M9 9.5l6.5 6.5"/>`,
};

export const ICON_NAMES = Object.freeze(Object.keys(ICONS));

// The stroke's width is set on a group inside the svg, never on the svg
// element itself: WebKit zooms a presentation attribute of the outermost svg
// as a CSS length, and its children inherit it zoomed and then scale it again
// with the viewBox, so under the page zoom by the desktop's font DPI the
// lines came out zoom times too thick (twice at 192 dpi). A group's
// attribute is in user units alone, as at the device scale.
export function icon(name, cls = "") {
  const body = Object.hasOwn(ICONS, name) ? `<g stroke-width="1.9">${ICONS[name]}</g>` : "";
  const classAttr = cls ? ` class="${esc(cls)}"` : "";
  return (
    `<svg${classAttr} viewBox="0 0 24 24" fill="none" stroke="currentColor" ` +
    `stroke-linecap="round" stroke-linejoin="round">${body}</svg>`
  );
}

export function batteryIcon(pct = 100, charging = false, w = 24) {
  const p = Number(pct);
  const fillW = Math.max(1.5, (16 * p) / 100);
  const color = charging ? "var(--green)" : p <= 20 ? "var(--red)" : "#fff";
  const bolt = charging
    ? `<path d="M12.6 1.8L8.6 6.6h2.6l-.8 3.6 4-4.8h-2.6z" fill="#000" stroke="#fff" stroke-width=".6" stroke-linejoin="round"/>`
    : "";
  const width = Number(w);
  return (
    `<svg class="battery" width="${width}" height="${width / 2}" viewBox="0 0 24 12" fill="none">` +
    `<rect x="0.75" y="0.75" width="20" height="10.5" rx="3" stroke="#fff" stroke-opacity="0.45" stroke-width="1.2"/>` +
    `<rect x="2.5" y="2.5" width="${fillW}" height="7" rx="1.6" fill="${color}"/>` +
    `<rect x="21.8" y="4" width="1.6" height="4" rx="0.8" fill="#fff" fill-opacity="0.45"/>` +
    bolt +
    `</svg>`
  );
}

// WMO code ranges, tested in order: [highest code, day emoji, night emoji, label].
const WEATHER = [
  [0, "☀️", "🌙", "Clear"],
  [2, "🌤️", "☁️", "Partly cloudy"],
  [3, "☁️", "☁️", "Cloudy"],
  [48, "🌫️", "🌫️", "Foggy"],
  [57, "🌦️", "🌦️", "Drizzle"],
  [67, "🌧️", "🌧️", "Rain"],
  [77, "❄️", "❄️", "Snow"],
  [82, "🌧️", "🌧️", "Heavy rain"],
  [86, "🌨️", "🌨️", "Snow showers"],
  [Infinity, "⛈️", "⛈️", "Thunderstorm"],
];

function weatherRow(code) {
  const c = Number(code);
  // A negative code is caught by the first range it fits; zero alone is "Clear".
  if (c === 0) return WEATHER[0];
  return WEATHER.slice(1).find(([max]) => c <= max) || WEATHER[WEATHER.length - 1];
}

export function weatherEmoji(code, isDay = true) {
  const row = weatherRow(code);
  return isDay ? row[1] : row[2];
}

export function weatherLabel(code) {
  return weatherRow(code)[3];
}

export const LOGO =
  `<svg width="40" height="40" viewBox="0 0 64 64" xmlns="http://www.w3.org/2000/svg">` +
  `<defs>` +
  `<radialGradient id="zl-a" cx="0.1" cy="1" r="0.75"><stop offset="0" stop-color="#5e5ce6" stop-opacity="0.95"/><stop offset="1" stop-color="#5e5ce6" stop-opacity="0"/></radialGradient>` +
  `<radialGradient id="zl-b" cx="0.9" cy="1" r="0.75"><stop offset="0" stop-color="#bf5af2" stop-opacity="0.95"/><stop offset="1" stop-color="#bf5af2" stop-opacity="0"/></radialGradient>` +
  `<filter id="zl-g" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1.6"/></filter>` +
  `</defs>` +
  `<rect x="2" y="2" width="60" height="60" rx="15" fill="#0d0d12"/>` +
  `<rect x="2" y="2" width="60" height="60" rx="15" fill="url(#zl-a)"/>` +
  `<rect x="2" y="2" width="60" height="60" rx="15" fill="url(#zl-b)"/>` +
  `<rect x="2.5" y="2.5" width="59" height="59" rx="14.5" fill="none" stroke="#fff" stroke-opacity="0.14"/>` +
  `<g fill="#fff" opacity="0.55" filter="url(#zl-g)"><rect x="21" y="18" width="8" height="28" rx="4"/><rect x="35" y="18" width="8" height="28" rx="4"/></g>` +
  `<g fill="#fff"><rect x="21" y="18" width="8" height="28" rx="4"/><rect x="35" y="18" width="8" height="28" rx="4"/></g>` +
  `</svg>`;
