// island: the state machine of the pill #island at the top centre of the window.
// Owns its four modes (idle, peek, activity, expanded), its size and corner
// curves per mode, the tuck strip over a covering window, hiding and pausing,
// and the rectangle of the window that the host keeps clickable (set_hit_rect).
// Every other module changes the pill only through the exports below.
// Bus: emits "mode", "open-tab", "pin", "collapsed", "outside-press",
// "context-menu", "activity-click", "dbl-action", "scroll-volume",
// "set-idle-widget"; hears "settings". Host events heard: "hover", "near",
// "cover", "outside-press".
// Runs on the page's single script thread; each timer below is a single
// pending timer that a new arming replaces.
//
// The arithmetic (geometry, rectangles, the hit report and its send-now-or-
// later rule, the wheel cycle) lives in island-geometry.js, pure, so it can be
// checked without a page.

import { invoke, listen } from "./bridge.js";
import { bus, settings, state } from "./store.js";
import { springEasing } from "./util.js";
import {
  isResting, computeGeometry, computeHitReport, sendsLater, hitRectArgs, nextIdleWidget,
} from "./island-geometry.js";

// A shrinking pill keeps its larger rectangle while the CSS size transition
// runs, so the pointer never falls through the part that is still painted.
const SHRINK_DELAY_MS = 420;
const UNTUCK_DELAY_MS = 420;
const LEAVE_COLLAPSE_MS = 380;
const CLICK_EXPAND_MS = 230;
const WHEEL_STEP_MS = 280;
const FOCUS_COLLAPSE_MS = 200;
const BLUR_DISMISS_MS = 150;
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

let lastSentHit = null;
let reportTimer = 0;
let untuckTimer = 0;
let hoverTimer = 0;
let leaveTimer = 0;
let clickTimer = 0;
let focusTimer = 0;
let blurTimer = 0;
let nudgeTimer = 0;
let lastWheelAt = -Infinity;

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
  }
  reportHit(g);
}

function menuBox() {
  const ctx = document.getElementById("ctx");
  if (!ctx || !ctx.classList.contains("on")) return null;
  const b = ctx.getBoundingClientRect();
  return { left: b.left, right: b.right, bottom: b.bottom };
}

export function reportHit(g = geometry(), now = false) {
  const rep = computeHitReport({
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
  });
  clearTimeout(reportTimer);
  reportTimer = 0;
  if (sendsLater(rep.hit, lastSentHit, now || rep.now)) {
    reportTimer = setTimeout(() => {
      reportTimer = 0;
      sendReport(rep);
    }, SHRINK_DELAY_MS);
  } else {
    sendReport(rep);
  }
}

function sendReport(rep) {
  lastSentHit = rep.hit;
  // Fire and forget: a lost report is replaced by the next one.
  invoke("set_hit_rect", hitRectArgs(rep)).catch(() => {});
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
      layer.classList.toggle("on", name ? name === mode : layer.classList.contains(mode));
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

// ---- host events ------------------------------------------------------------------

function onHoverEnter() {
  island.hovering = true;
  clearTimeout(leaveTimer);
  leaveTimer = 0;
  if (island.soft) {
    island.soft = false;
    togglePin(false);
  }
  updateTuck();
  if (island.mode === "expanded" || island.mode === "activity") {
    reportHit();
    return;
  }
  setMode(settings.peek ? "peek" : "idle");
  cancelHoverExpand();
  armHoverExpand();
}

function onHoverLeave() {
  island.hovering = false;
  cancelHoverExpand();
  if (island.mode === "expanded") {
    clearTimeout(leaveTimer);
    leaveTimer = setTimeout(() => {
      leaveTimer = 0;
      if (!island.hovering && !isTyping()) collapse();
    }, LEAVE_COLLAPSE_MS);
    return;
  }
  if (island.mode === "peek" && (!island.near || tuckOn())) setMode("idle");
  updateTuck();
  reportHit(geometry(), tuckOn());
}

function onNear(v) {
  island.near = !!v;
  updateTuck();
  if (!settings.peek || tuckOn()) return;
  if (island.near && island.mode === "idle") setMode("peek");
  else if (!island.near && !island.hovering && island.mode === "peek") setMode("idle");
}

function onCover(v) {
  island.covered = !!v;
  if (tuckOn() && island.mode === "peek" && !island.hovering) setMode("idle");
  updateTuck();
  reportHit(geometry(), true);
}

function onOutsidePress() {
  dismissPanel();
  bus.emit("outside-press");
}

// ---- pointer and focus on the page ---------------------------------------------

function onBodyClick(e) {
  if (island.mode === "expanded") return;
  if (island.mode === "activity") {
    bus.emit("activity-click", e);
    return;
  }
  if (settings.dblAction === "none") {
    expand();
    return;
  }
  // Wait for a possible second click: a double click has its own action.
  clearTimeout(clickTimer);
  clickTimer = setTimeout(() => {
    clickTimer = 0;
    expand();
  }, CLICK_EXPAND_MS);
}

function onBodyDblClick() {
  if (island.mode === "expanded") return;
  clearTimeout(clickTimer);
  clickTimer = 0;
  bus.emit("dbl-action", settings.dblAction);
  nudge("bump");
}

function onBodyWheel(e) {
  // The panel scrolls its own content while expanded.
  if (island.mode === "expanded") return;
  e.preventDefault();
  if (settings.scrollAction === "volume") {
    bus.emit("scroll-volume", e.deltaY < 0 ? 0.04 : -0.04);
    return;
  }
  // Touchpads deliver a burst of wheel events per gesture: one step per burst.
  const t = Date.now();
  if (t - lastWheelAt < WHEEL_STEP_MS) return;
  lastWheelAt = t;
  bus.emit("set-idle-widget", nextIdleWidget(settings.idleWidget, e.deltaY));
  nudge("bump");
}

function onBodyMove() {
  if (island.hovering && isResting(island.mode)) armHoverExpand();
}

function onBodyContextMenu(e) {
  e.preventDefault();
  bus.emit("context-menu", e);
}

function installFocusRules() {
  document.addEventListener("focusin", () => {
    clearTimeout(leaveTimer);
    leaveTimer = 0;
  });
  document.addEventListener("focusout", () => {
    clearTimeout(focusTimer);
    focusTimer = setTimeout(() => {
      focusTimer = 0;
      if (!island.hovering && island.mode === "expanded" && !isTyping()) collapse();
    }, FOCUS_COLLAPSE_MS);
  });
  window.addEventListener("blur", () => {
    clearTimeout(blurTimer);
    blurTimer = setTimeout(() => {
      blurTimer = 0;
      if (!document.hasFocus() && !island.hovering) dismissPanel();
    }, BLUR_DISMISS_MS);
  });
}

function installSpring() {
  const supported = typeof CSS !== "undefined" && CSS.supports &&
    CSS.supports("transition-timing-function", "linear(0, 1)");
  if (!supported) return; // the base stylesheet's cubic-bezier stays
  const { easing, duration } = springEasing({ stiffness: 230, damping: 23, mass: 1 });
  const rs = document.documentElement.style;
  rs.setProperty("--spring", easing);
  // An inline --dur would beat the stylesheet's reduced-motion rule: under
  // that preference the spring's length stays off the page.
  const reduced = matchMedia("(prefers-reduced-motion: reduce)");
  const applyLength = () => {
    if (reduced.matches) rs.removeProperty("--dur");
    else rs.setProperty("--dur", duration.toFixed(2) + "s");
  };
  applyLength();
  reduced.addEventListener("change", applyLength);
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

  listen("hover", (v) => (v ? onHoverEnter() : onHoverLeave()));
  listen("near", onNear);
  listen("cover", onCover);
  listen("outside-press", onOutsidePress);

  const body = bodyEl();
  if (body) {
    body.addEventListener("click", onBodyClick);
    body.addEventListener("dblclick", onBodyDblClick);
    body.addEventListener("wheel", onBodyWheel, { passive: false });
    body.addEventListener("mousemove", onBodyMove);
    body.addEventListener("contextmenu", onBodyContextMenu);
    const expanded = body.querySelector(".layer.expanded");
    const stop = (e) => e.stopPropagation();
    expanded?.addEventListener("click", stop);
    expanded?.addEventListener("dblclick", stop);
  }
  installFocusRules();
  bus.on("settings", onSettingChange);
  window.addEventListener("resize", () => reportHit());
  applyGeometry();
}
