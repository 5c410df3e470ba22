// services/live: the user's live widgets. Each widget of the `liveWidgets` setting
// with a name and a URL is fetched through the host's http_get at its own interval;
// the answer (JSON, or plain text as {text}) fills the widget's template, the result
// goes into `state.live` and out on the bus as "live". Hears "settings" (key
// "liveWidgets") and rebuilds every timer. Runs on the page's script thread; the
// template filling and one poll over any fetcher are pure and exported for tests.
//
// Answers are outside data: the rendered text is only ever put in as text.

import { invoke } from "../bridge.js";
import { bus, settings, state } from "../store.js";

export const DEFAULT_INTERVAL_S = 60;
export const MIN_INTERVAL_S = 10;
// A timer delay past 2^31-1 ms fires at once in browsers, so a huge interval would poll
// in a tight loop: anything above a day falls back to the default like a missing one.
export const MAX_INTERVAL_S = 86_400;
const PLAIN_TEXT_CHARS = 200;

/** Seconds between polls of a widget. */
export function intervalOf(widget) {
  const s = widget && widget.interval;
  if (typeof s !== "number" || !Number.isFinite(s) || s > MAX_INTERVAL_S) return DEFAULT_INTERVAL_S;
  return Math.max(MIN_INTERVAL_S, s);
}

function valueText(v) {
  if (v === undefined || v === null) return "–";
  if (typeof v === "object") return JSON.stringify(v);
  return String(v);
}

/** The template with every "{dotted.path}" replaced by that value of `data` as text. */
export function renderTemplate(template, data) {
  return String(template).replace(/\{([^}]+)\}/g, (_, path) => {
    let v = data;
    for (const key of path.trim().split(".")) {
      if (v === undefined || v === null) break;
      // Only the answer's own fields: "{constructor}" is no placeholder for a function.
      v = typeof v === "object" && Object.hasOwn(v, key) ? v[key] : undefined;
    }
    return valueText(v);
  });
}

/** An answer's text as template data: JSON when it parses, else {text: its start}. */
export function answerData(body) {
  const text = String(body ?? "");
  try {
    return JSON.parse(text);
  } catch {
    return { text: text.slice(0, PLAIN_TEXT_CHARS) };
  }
}

/**
 * One poll of `widget` over `fetchText(url)`: updates `live` (the state's map) and returns
 * the change to announce.
 */
export async function pollWidget(widget, live, fetchText, now) {
  const name = widget.name;
  const iconText = widget.icon || "●";
  try {
    const data = answerData(await fetchText(widget.url));
    const text = renderTemplate(widget.template || "{text}", data);
    const before = Object.hasOwn(live, name) ? live[name] : null;
    // A success after a failed first poll counts as a change: there was an earlier value.
    const changed = Boolean(before) && before.text !== text;
    live[name] = { text, at: now(), icon: iconText, error: null };
    return { name, text, changed, icon: iconText };
  } catch (err) {
    const error = err instanceof Error ? err.message : String(err);
    live[name] = { ...(Object.hasOwn(live, name) ? live[name] : {}), error, at: now(), icon: iconText };
    return { name, error };
  }
}

const fetchText = (url) => invoke("http_get", { url });
let timers = [];

async function poll(widget) {
  bus.emit("live", await pollWidget(widget, state.live, fetchText, Date.now));
}

/** Stops every widget timer and starts them again from the setting. */
export function restartLive() {
  for (const t of timers) clearInterval(t);
  timers = [];
  const list = Array.isArray(settings.liveWidgets) ? settings.liveWidgets : [];
  for (const w of list) {
    if (!w || !w.name || !w.url) continue;
    poll(w);
    timers.push(setInterval(() => poll(w), intervalOf(w) * 1000));
  }
}

/** Starts the widget polls; called once at start-up. */
export function startLive() {
  restartLive();
  bus.on("settings", ({ key }) => {
    if (key === "liveWidgets") restartLive();
  });
}
