// island-input: what the host's events and the pointer and keyboard focus on
// the page do to the island. Host events: "hover" (peek, and expand after the
// hover delay when opening on hover), "near" (peek), "cover" (tuck), "outside-
// press" (dismiss). On the pill: a click expands (after the double-click wait
// when a double-click action is set) or goes to the activity card, a double
// click runs that action, the wheel steps the idle widget or the volume, a
// right click opens the menu. Focus leaving the panel or the window collapses it.
// It reads the island's state and changes it only through the operations
// initIsland hands it, so it needs no import of island.js.
// Bus: emits "outside-press", "activity-click", "dbl-action", "scroll-volume",
// "set-idle-widget", "context-menu". Runs on the page's single script thread.

import { listen } from "./bridge.js";
import { bus, settings } from "./store.js";
import { isResting, nextIdleWidget } from "./island-geometry.js";

const LEAVE_COLLAPSE_MS = 380;
const CLICK_EXPAND_MS = 230;
const WHEEL_STEP_MS = 280;
const FOCUS_COLLAPSE_MS = 200;
const BLUR_DISMISS_MS = 150;

let leaveTimer = 0;
let clickTimer = 0;
let focusTimer = 0;
let blurTimer = 0;
let lastWheelAt = -Infinity;

// The island's state (read only here) and the operations that change it, from initIsland.
let island = null;
let act = null;

// ---- host events ------------------------------------------------------------------

function cancelLeaveCollapse() {
  clearTimeout(leaveTimer);
  leaveTimer = 0;
}

function onHoverEnter() {
  act.noteInput({ hovering: true });
  cancelLeaveCollapse();
  if (island.soft) act.togglePin(false); // a soft pin (openSticky) lasts until the pointer comes
  act.updateTuck();
  if (island.mode === "expanded" || island.mode === "activity") {
    act.reportHit();
    return;
  }
  act.setMode(settings.peek ? "peek" : "idle");
  act.cancelHoverExpand();
  act.armHoverExpand();
}

function onHoverLeave() {
  act.noteInput({ hovering: false });
  act.cancelHoverExpand();
  if (island.mode === "expanded") {
    clearTimeout(leaveTimer);
    leaveTimer = setTimeout(() => {
      leaveTimer = 0;
      if (!island.hovering && !act.isTyping()) act.collapse();
    }, LEAVE_COLLAPSE_MS);
    return;
  }
  if (island.mode === "peek" && (!island.near || act.tuckOn())) act.setMode("idle");
  act.updateTuck();
  act.reportHit(act.geometry(), act.tuckOn());
}

function onNear(v) {
  act.noteInput({ near: v });
  act.updateTuck();
  if (!settings.peek || act.tuckOn()) return;
  if (island.near && island.mode === "idle") act.setMode("peek");
  else if (!island.near && !island.hovering && island.mode === "peek") act.setMode("idle");
}

function onCover(v) {
  act.noteInput({ covered: v });
  if (act.tuckOn() && island.mode === "peek" && !island.hovering) act.setMode("idle");
  act.updateTuck();
  act.reportHit(act.geometry(), true);
}

function onOutsidePress() {
  act.dismissPanel();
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
    act.expand();
    return;
  }
  // Wait for a possible second click: a double click has its own action.
  clearTimeout(clickTimer);
  clickTimer = setTimeout(() => {
    clickTimer = 0;
    act.expand();
  }, CLICK_EXPAND_MS);
}

function onBodyDblClick() {
  if (island.mode === "expanded") return;
  clearTimeout(clickTimer);
  clickTimer = 0;
  bus.emit("dbl-action", settings.dblAction);
  act.nudge("bump");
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
  act.nudge("bump");
}

function onBodyMove() {
  if (island.hovering && isResting(island.mode)) act.armHoverExpand();
}

function onBodyContextMenu(e) {
  e.preventDefault();
  bus.emit("context-menu", e);
}

/**
 * Subscribes to the host's events and wires the pointer on the island's body and the focus
 * rules on the page; initIsland calls it once, with the island's state (to read) and the
 * operations on it.
 */
export function installInput(body, state, operations) {
  island = state;
  act = operations;
  listen("hover", (v) => (v ? onHoverEnter() : onHoverLeave()));
  listen("near", onNear);
  listen("cover", onCover);
  listen("outside-press", onOutsidePress);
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
}

function installFocusRules() {
  document.addEventListener("focusin", cancelLeaveCollapse);
  document.addEventListener("focusout", () => {
    clearTimeout(focusTimer);
    focusTimer = setTimeout(() => {
      focusTimer = 0;
      if (!island.hovering && island.mode === "expanded" && !act.isTyping()) act.collapse();
    }, FOCUS_COLLAPSE_MS);
  });
  window.addEventListener("blur", () => {
    clearTimeout(blurTimer);
    blurTimer = setTimeout(() => {
      blurTimer = 0;
      if (!document.hasFocus() && !island.hovering) act.dismissPanel();
    }, BLUR_DISMISS_MS);
  });
}
