// activity: short cards in the island (volume, notifications, timers, ...).
// Owns which card is on screen: by priority, by key, with a queue, and with
// sticky cards that stay until clicked or dismissed; also plays the chime.
// Card fields `title` and `sub` are outside text and always go in as text. The
// fields `icon` and `right` take a node (built with `h`, outside text inside it
// as text nodes) or a text of this program's own markup (an icon, an emoji).
// Bus: hears "activity-click" (from island) and "collapsed". Emits nothing.
// Runs on the page's single script thread; one timer for the current card.

import { bus } from "./store.js";
import { island, setActivitySize, setMode, rest, collapse, nudge } from "./island.js";
import { isResting } from "./island-geometry.js";

export const CARD_DEFAULTS = Object.freeze({ duration: 3500, priority: 1, w: 380, h: 64 });

// Every field a card can have, at its value when not given.
const BLANK_CARD = Object.freeze({
  ...CARD_DEFAULTS, icon: "", iconBg: null, title: null, sub: null, right: null, bar: null,
  sticky: false, force: false, small: false, cls: "", nudge: null, onClick: null, dismissOnClick: true,
});

// A card that states every field: when it updates the card on screen under
// the same key, none of that card's text, look or click action stays behind.
export function wholeCard(a) {
  return { ...BLANK_CARD, ...a };
}

let current = null;
let timer = 0;
const queue = [];

// ---- pure queue rule ---------------------------------------------------------

// Decides what a new card does, given the card on screen, the queue and
// whether the panel is expanded. Returns {action, card}: action is one of
// "drop", "merge" (card = the current card overlaid by the new one),
// "queue", "skip-queued" (a queued card already has the key) or "show"
// (card = the filled-in new card; `requeue` is the sticky card to put back at
// the head of the queue). `collapse`: a forced card closes the panel first,
// whatever becomes of it then.
export function planCard(a, cur, queued, expanded) {
  const card = { ...CARD_DEFAULTS, ...a };
  if (expanded && !card.force) return { action: "drop", card };
  const collapseFirst = expanded && !!card.force;
  if (cur && cur.key != null && card.key === cur.key) {
    return { action: "merge", card: { ...cur, ...card }, collapse: collapseFirst };
  }
  if (cur && cur.priority > card.priority) {
    if (card.key != null && queued.some((q) => q.key === card.key)) {
      return { action: "skip-queued", card, collapse: collapseFirst };
    }
    return { action: "queue", card, collapse: collapseFirst };
  }
  return {
    action: "show",
    card,
    collapse: collapseFirst,
    requeue: cur && cur.sticky ? cur : null,
  };
}

// The width of the progress bar in percent: clamped to 0..1, whole percent.
export function barPercent(bar) {
  const v = Number(bar);
  return Math.round(Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0)) * 100);
}

// ---- page side ----------------------------------------------------------------

function actEl() {
  return document.querySelector("#island .layer.activity .act");
}

// On the card's layer, the one box drawn from them (css/island.css says why not on the pill).
function size(card) {
  setActivitySize(card.w, card.h);
  const layer = document.querySelector("#island .layer.activity");
  layer?.style.setProperty("--act-w", card.w + "px");
  layer?.style.setProperty("--act-h", card.h + "px");
}

function render(card) {
  const el = actEl();
  if (!el) return;
  el.className = ["act", card.small ? "small" : "", card.cls || ""].filter(Boolean).join(" ");
  el.replaceChildren();

  const iconBox = document.createElement("div");
  iconBox.className = "act-icon";
  if (card.iconBg != null && card.iconBg !== "") iconBox.style.background = String(card.iconBg);
  putContent(iconBox, card.icon);
  el.append(iconBox);

  const text = document.createElement("div");
  text.className = "act-text";
  for (const [field, cls] of [["title", "act-title"], ["sub", "act-sub"]]) {
    if (card[field] == null) continue;
    const line = document.createElement("div");
    line.className = cls;
    line.textContent = String(card[field]);
    text.append(line);
  }
  el.append(text);

  if (card.bar != null) {
    const bar = document.createElement("div");
    bar.className = "act-bar";
    const fill = document.createElement("i");
    fill.style.width = barPercent(card.bar) + "%";
    bar.append(fill);
    el.append(bar);
  }
  if (card.right != null) {
    const right = document.createElement("div");
    right.className = "act-right";
    putContent(right, card.right);
    el.append(right);
  }
}

function putContent(box, content) {
  if (content instanceof Node) box.append(content);
  else box.innerHTML = content == null ? "" : String(content);
}

function arm(card) {
  clearTimeout(timer);
  timer = 0;
  if (!card.sticky) timer = setTimeout(endCurrent, card.duration);
}

function present(card) {
  size(card);
  render(card);
  setMode("activity");
}

export function showActivity(a = {}) {
  initActivity();
  const plan = planCard(a, current, queue, island.mode === "expanded");
  if (plan.collapse) collapse(true);
  switch (plan.action) {
    case "drop":
    case "skip-queued":
      return;
    case "queue":
      queue.push(plan.card);
      return;
    case "merge":
      current = plan.card;
      present(current);
      arm(current);
      return;
    default:
      clearTimeout(timer);
      timer = 0;
      if (plan.requeue) queue.unshift(plan.requeue);
      current = plan.card;
      present(current);
      if (current.nudge) nudge(current.nudge);
      arm(current);
  }
}

function endCurrent() {
  clearTimeout(timer);
  timer = 0;
  current = null;
  if (queue.length) showActivity(queue.shift());
  else if (island.mode === "activity") rest();
}

export function dismissActivity() {
  endCurrent();
}

export function currentActivity() {
  return current;
}

// The queued cards, head first (a copy, for inspection).
export function queuedActivities() {
  return queue.slice();
}

function onActivityClick(e) {
  const card = current;
  if (!card) return;
  const target = e && e.target instanceof Element ? e.target : null;
  const act = target?.closest("[data-act]")?.getAttribute("data-act") ?? undefined;
  if (typeof card.onClick === "function") card.onClick(act, e);
  // The click handler may have replaced or updated the card: leave that one.
  if (current === card && (card.sticky || card.dismissOnClick !== false)) endCurrent();
}

// A sticky card stays current while the panel is open over it; when the panel
// closes it must come back on screen, or it would sit there unseen and keep
// every lower card queued behind it.
function onCollapsed() {
  if (current && current.sticky && isResting(island.mode)) present(current);
}

let wired = false;

/** Subscribes to the island's clicks and collapses; start-up calls it, and so does the first card. Once. */
export function initActivity() {
  if (wired) return;
  wired = true;
  bus.on("activity-click", onActivityClick);
  bus.on("collapsed", onCollapsed);
}

// ---- chime ----------------------------------------------------------------------

let audio = null;

function tone(ctx, freq, s) {
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = "sine";
  osc.frequency.value = freq;
  gain.gain.setValueAtTime(0, s);
  gain.gain.linearRampToValueAtTime(0.18, s + 0.02);
  gain.gain.exponentialRampToValueAtTime(0.0001, s + 0.45);
  osc.connect(gain).connect(ctx.destination);
  osc.start(s);
  osc.stop(s + 0.5);
}

export function chime(times = 3) {
  try {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    audio = audio || new Ctx();
    const t0 = audio.currentTime;
    for (let i = 0; i < times; i++) {
      tone(audio, 880, t0 + 0.6 * i);
      tone(audio, 1320, t0 + 0.6 * i + 0.12);
    }
  } catch {
    // No sound device or a blocked context: the card alone has to do.
  }
}

// A chime that rings again: chime(2) every `everyMs` while `ringing()` holds,
// at most `times` times. Starting it again, or stop(), ends the previous run.
export function chimeRepeater() {
  let timer = 0;
  const stop = () => {
    clearInterval(timer);
    timer = 0;
  };
  const start = (ringing, everyMs, times) => {
    stop();
    let left = times;
    timer = setInterval(() => {
      if (!ringing() || left-- <= 0) return stop();
      chime(2);
    }, everyMs);
  };
  return { start, stop };
}
