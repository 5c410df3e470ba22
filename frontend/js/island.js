// island: the state machine of the pill #island at the top centre of the window.
// Owns its four modes (idle, peek, activity, expanded), its size and corner
// curves per mode, the tuck strip over a covering window, hiding and pausing,
// and the rectangle of the window that the host keeps clickable (set_hit_rect).
// Every other module changes the pill only through the exports below; only
// this module assigns to the state.
// Bus: emits "mode", "open-tab", "pin", "collapsed"; hears "settings".
// Runs on the page's single script thread; each timer below is a single
// pending timer that a new arming replaces.
//
// Beside it: island-geometry.js, the arithmetic (geometry, rectangles, the hit
// report and its send-now-or-later rule, the wheel cycle), pure, so it can be
// checked without a page; island-hit.js, which sends the hit report;
// island-input.js, the rules by which the host's events (hover, near, cover,
// outside-press), the pointer and the focus move the island, through the
// operations initIsland hands it.

import { bus, settings, state } from "./store.js";
import { isResting, computeGeometry, computeHitReport } from "./island-geometry.js";
import { menuBox, sendHitReport } from "./island-hit.js";
import { installInput } from "./island-input.js";
import { installSpring } from "./theme.js";

const UNTUCK_DELAY_MS = 420;
const HOLD_RELEASE_MS = 300;
const NUDGE_MS = 600;

// The island's state. Other modules read it (the export is for reading) and
// change it only through holdIsland, setActivitySize and setRestingWidths.
export const island = {
  mode: "idle",
  pinned: false,
  soft: false,
  hovering: false,
  near: false,
  covered: false,
  tucked: false,
  lock: 0,
  idleW: 0,
  peekW: 360,
  act: { w: 380, h: 64 },
  hidden: false,
};

// ---- page side ----------------------------------------------------------------

const root = () => document.getElementById("island");
const bodyEl = () => root()?.querySelector(".body");

let untuckTimer = 0;
let hoverTimer = 0;
let nudgeTimer = 0;

const floating = () => settings.style === "floating";
const tuckSetting = () => settings.tuck || "near";

function view() {
  return {
    floating: floating(),
    idleSize: settings.idleSize,
    idleW: island.idleW,
    peekW: island.peekW,
    act: island.act,
  };
}

export function geometry(mode = island.mode, tucked = island.tucked) {
  return computeGeometry(mode, tucked, view());
}

export function isTyping() {
  if (!document.hasFocus()) return false;
  const a = document.activeElement;
  return !!a && a.matches(
    'input, textarea, select, [contenteditable="true"], [contenteditable="plaintext-only"]');
}

export function tuckOn() {
  return tuckSetting() !== "off" && island.covered && !island.hidden && !state.paused;
}

export function applyGeometry() {
  const g = geometry();
  const el = root();
  if (el) {
    for (const k of ["w", "h", "r", "rt", "sh"]) el.style.setProperty("--" + k, g[k] + "px");
    // The corners and shoulders go on the pill's own children too, where
    // they are drawn: they are not inherited (css/island.css says why).
    for (const child of el.children) {
      for (const k of ["r", "rt", "sh"]) child.style.setProperty("--" + k, g[k] + "px");
    }
    // The stage, the pill's parent, moves it out of sight by its height.
    el.parentElement?.style.setProperty("--h", g.h + "px");
  }
  reportHit(g);
}

export function reportHit(g = geometry(), now = false) {
  sendHitReport(computeHitReport({
    g,
    full: geometry(island.mode, false),
    mode: island.mode,
    hidden: island.hidden || !!state.paused,
    tuckOn: tuckOn(),
    hovering: island.hovering,
    windowW: window.innerWidth,
    hoverReach: settings.hoverReach,
    peekDistance: settings.peekDistance,
    menu: menuBox(),
  }), now);
}

function setTucked(v) {
  clearTimeout(untuckTimer);
  untuckTimer = 0;
  if (island.tucked === v) return;
  island.tucked = v;
  root()?.classList.toggle("tucked", v);
  if (v && island.mode === "peek") setMode("idle");
  else applyGeometry();
}

export function updateTuck() {
  const resting = isResting(island.mode);
  const on = tuckOn();
  const want = on && resting && !island.hovering && (tuckSetting() === "always" || island.near);
  if (want) {
    setTucked(true);
    return;
  }
  if (!island.tucked) return;
  if (island.hovering || !on || !resting) {
    setTucked(false);
    return;
  }
  // The pointer left the near zone: stay a strip a little longer so a pointer
  // that only brushed the zone's edge does not make the pill jump.
  clearTimeout(untuckTimer);
  untuckTimer = setTimeout(() => setTucked(false), UNTUCK_DELAY_MS);
}

// A layer that is on drops its blur of nothing and its scale of one (island.css) once its blur is
// 0: at the end of its motion in; or, when it left and came back before its blur had moved, as it
// comes back (no motion began) or as its motion out is cancelled (no motion in follows).
function settleIfIn(layer) {
  if (layer.classList.contains("on") && parseFloat(getComputedStyle(layer).getPropertyValue("--layer-blur")) === 0) {
    layer.classList.add("settled");
  }
}

export function setMode(mode) {
  const el = root();
  if (mode === island.mode) {
    applyGeometry();
    return;
  }
  const prev = island.mode;
  island.mode = mode;
  const body = bodyEl();
  if (body) {
    for (const layer of body.querySelectorAll(":scope > .layer")) {
      const name = layer.dataset.layer;
      const on = name ? name === mode : layer.classList.contains(mode);
      const was = layer.classList.contains("on");
      layer.classList.toggle("on", on);
      if (!on) layer.classList.remove("settled");
      else if (!was) settleIfIn(layer);
    }
    body.scrollTop = 0;
    body.scrollLeft = 0;
  }
  el?.classList.remove("mode-" + prev);
  el?.classList.add("mode-" + mode);
  if (!isResting(mode) && island.tucked) {
    clearTimeout(untuckTimer);
    untuckTimer = 0;
    island.tucked = false;
    el?.classList.remove("tucked");
  }
  applyGeometry();
  bus.emit("mode", { mode, prev });
  if (isResting(mode)) updateTuck();
}

function cancelHoverExpand() {
  clearTimeout(hoverTimer);
  hoverTimer = 0;
}

function armHoverExpand() {
  if (settings.openOn !== "hover" || hoverTimer) return;
  const delay = Number(settings.hoverDelay);
  hoverTimer = setTimeout(() => {
    hoverTimer = 0;
    if (island.hovering && island.mode !== "activity") expand();
  }, Math.max(80, Number.isFinite(delay) ? delay : 0));
}

export function expand(tab) {
  cancelHoverExpand();
  if (tab) bus.emit("open-tab", tab);
  if (island.mode !== "expanded") setMode("expanded");
}

export function openSticky(tab) {
  expand(tab);
  island.soft = true;
  togglePin(true);
}

export function collapse(force = false) {
  if (island.mode !== "expanded") return;
  if (!force && (island.pinned || island.lock > 0)) return;
  const a = document.activeElement;
  if (a && a !== document.body && typeof a.blur === "function") a.blur();
  island.pinned = false;
  island.soft = false;
  bus.emit("pin", false);
  setMode(island.hovering && settings.peek && !tuckOn() ? "peek" : "idle");
  bus.emit("collapsed");
}

export function dismissPanel() {
  const hardPinned = island.pinned && !island.soft;
  if (island.mode === "expanded" && island.lock === 0 && !hardPinned) collapse(true);
}

export function rest() {
  if (island.mode === "expanded") return;
  const wantsPeek = island.hovering || (island.near && !tuckOn());
  setMode(wantsPeek && settings.peek ? "peek" : "idle");
}

export function togglePin(v = !island.pinned) {
  island.pinned = !!v;
  if (!island.pinned) island.soft = false;
  bus.emit("pin", island.pinned);
}

export function setHidden(v) {
  v = !!v;
  if (v === island.hidden) return;
  island.hidden = v;
  root()?.classList.toggle("hidden", v);
  if (v) collapse(true);
  updateTuck();
  reportHit();
}

export function setPaused(v) {
  v = !!v;
  state.paused = v;
  root()?.classList.toggle("paused", v);
  if (v) collapse(true);
  updateTuck();
  reportHit();
}

export function nudge(kind = "wiggle") {
  const el = root();
  if (!el || settings.reduceMotion || island.tucked) return;
  el.classList.remove("wiggle", "bump");
  void el.offsetWidth; // restart the animation when the same kind runs again
  el.classList.add(kind);
  clearTimeout(nudgeTimer);
  nudgeTimer = setTimeout(() => el.classList.remove(kind), NUDGE_MS);
}

export function holdOpen(on) {
  if (on) {
    island.lock += 1;
    return;
  }
  island.lock = Math.max(0, island.lock - 1);
  setTimeout(() => {
    if (!island.hovering && island.lock === 0 && !isTyping()) collapse();
  }, HOLD_RELEASE_MS);
}

/**
 * Keeps the panel open (a collapse waits) until the returned release is called;
 * a second call of the same release does nothing, so it never drops another hold.
 */
export function holdIsland() {
  island.lock += 1;
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    island.lock = Math.max(0, island.lock - 1);
  };
}

/** The size of the activity card; it takes effect with the next geometry. */
export function setActivitySize(w, h) {
  island.act = { w, h };
}

/**
 * The widths the resting content asks for ({idleW} and/or {peekW}); the pill is
 * redrawn when a changed width belongs to the mode showing. Returns whether
 * anything changed.
 */
export function setRestingWidths({ idleW = island.idleW, peekW = island.peekW }) {
  const idleChanged = idleW !== island.idleW;
  const peekChanged = peekW !== island.peekW;
  island.idleW = idleW;
  island.peekW = peekW;
  if ((idleChanged && isResting(island.mode)) || (peekChanged && island.mode === "peek")) applyGeometry();
  return idleChanged || peekChanged;
}

// What the host and the pointer say (hovering, near, covered). Not exported:
// island-input.js records them through initIsland's hand-over.
function noteInput(facts) {
  for (const k of ["hovering", "near", "covered"]) if (k in facts) island[k] = !!facts[k];
}

function applyStyleClass() {
  const el = root();
  el?.classList.toggle("floating", floating());
  el?.classList.toggle("vurev", !floating());
}

function onSettingChange({ key } = {}) {
  if (key === "style") applyStyleClass();
  if (key === "tuck") {
    updateTuck();
    reportHit(geometry(), true);
  }
  if (key === "hoverReach" || key === "peekDistance") reportHit(geometry(), true);
  if (key === "style" || key === "idleSize") applyGeometry();
}

let initialised = false;

export function initIsland() {
  if (initialised) return;
  initialised = true;
  const el = root();
  installSpring();
  applyStyleClass();
  el?.classList.add("mode-" + island.mode);

  installInput(bodyEl(), island, {
    noteInput, setMode, expand, collapse, dismissPanel, togglePin, nudge, updateTuck, reportHit, geometry,
    tuckOn, isTyping, armHoverExpand, cancelHoverExpand,
  });
  bus.on("settings", onSettingChange);
  window.addEventListener("resize", () => reportHit());
  // A replaced motion settles nothing: the blur is not yet 0, and the motion that replaced it ends.
  for (const type of ["transitionend", "transitioncancel"]) {
    bodyEl()?.addEventListener(type, (e) => {
      if (e.propertyName === "--layer-blur" && e.target.classList.contains("layer")) settleIfIn(e.target);
    });
  }
  applyGeometry();
}
