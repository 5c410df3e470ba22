// island-geometry: the island's arithmetic, pure and without a page: its sizes per
// mode, the geometry of a mode, the window rectangle it covers, the hit report for
// the host with its send-now-or-later rule and rounding, and the wheel cycle of the
// centre widget. Every input is explicit; island.js feeds it the live state.

import { entryOf } from "./store.js";

export const SIZES = Object.freeze({
  idle: Object.freeze({ s: [176, 28], m: [196, 32], l: [216, 36] }),
  peekH: 44,
  expanded: [640, 290],
  tuck: [110, 6],
  radius: Object.freeze({ idle: 12, peek: 18, activity: 24, expanded: 34 }),
  shoulder: Object.freeze({ idle: 8, peek: 10, activity: 12, expanded: 14 }),
});

// Height of the strip along the top edge that stays clickable while tucked.
export const STRIP = 7;

// The wheel cycle of the centre widget, in order.
export const IDLE_WIDGETS = Object.freeze(["blank", "clock", "weather", "battery", "date"]);

export const isResting = (mode) => mode === "idle" || mode === "peek";

// IslandGeometry {w, h, r, rt, sh, top} of a mode. `view` carries what the
// geometry depends on: floating (style), idleSize, idleW, peekW, act {w, h}.
export function computeGeometry(mode, tucked, view) {
  const floating = !!view.floating;
  if (tucked && isResting(mode)) {
    const [w, h] = SIZES.tuck;
    return { w, h, r: 3, rt: floating ? 3 : 0, sh: floating ? 0 : 3, top: floating ? 2 : 0 };
  }
  const size = entryOf(SIZES.idle, view.idleSize, "m");
  const idleW = Math.max(size[0], Number(view.idleW) || 0);
  const idleH = size[1];
  let w, h, r, sh;
  if (mode === "expanded") {
    [w, h] = SIZES.expanded;
    r = SIZES.radius.expanded;
    sh = SIZES.shoulder.expanded;
  } else if (mode === "activity") {
    w = view.act.w;
    h = view.act.h;
    r = Math.min(SIZES.radius.activity, h / 2);
    sh = SIZES.shoulder.activity;
  } else if (mode === "peek") {
    w = Math.max(view.peekW, idleW + 40);
    h = SIZES.peekH;
    r = SIZES.radius.peek;
    sh = SIZES.shoulder.peek;
  } else {
    w = idleW;
    h = idleH;
    r = floating ? h / 2 : SIZES.radius.idle;
    sh = SIZES.shoulder.idle;
  }
  if (floating) {
    sh = 0;
    if (mode !== "expanded") r = Math.min(h / 2, r + 6);
  }
  return { w, h, r, rt: floating ? r : 0, sh, top: floating ? 8 : 0 };
}

// The window rectangle [x, y, w, h] a geometry covers, shoulders included,
// always starting at the window's top edge.
export function rectOf(g, windowW) {
  return [(windowW - g.w) / 2 - g.sh, 0, g.w + 2 * g.sh, g.top + g.h];
}

const area = (r) => r[2] * r[3];

function clampSetting(v, lo, hi, fallback) {
  if (typeof v !== "number" || !Number.isFinite(v)) return fallback;
  return Math.min(hi, Math.max(lo, v));
}

// The hit report for the host. Inputs: g (target geometry), full (untucked
// geometry of the same mode), mode, hidden, tuckOn, hovering, windowW,
// hoverReach, peekDistance, menu (bounding box {left, right, bottom} of the
// open context menu, or null). Returns {hit, near, reach, peek, now}; `now`
// is true when the report must not wait (the tuck strip).
export function computeHitReport(inp) {
  const resting = isResting(inp.mode);
  const tuckRest = resting && inp.tuckOn;
  let hit, near;
  let now = false;
  if (inp.hidden) {
    hit = [0, 0, 0, 0];
    near = [0, 0, 0, 0];
  } else if (resting) {
    const full = rectOf(inp.full, inp.windowW);
    near = full;
    if (tuckRest && !inp.hovering) {
      hit = [full[0], 0, full[2], STRIP];
      now = true;
    } else {
      hit = rectOf(inp.g, inp.windowW);
    }
  } else {
    hit = rectOf(inp.g, inp.windowW);
    near = hit;
  }
  if (inp.menu) {
    const x0 = Math.min(hit[0], inp.menu.left);
    const x1 = Math.max(hit[0] + hit[2], inp.menu.right);
    hit = [x0, 0, x1 - x0, Math.max(hit[3], inp.menu.bottom)];
  }
  const reach = inp.hidden || tuckRest ? 0 : clampSetting(inp.hoverReach, 0, 60, 0);
  let peek = inp.hidden ? 0 : clampSetting(inp.peekDistance, 0, 200, 45);
  if (!inp.hidden && tuckRest) peek = Math.max(30, peek);
  return { hit, near, reach, peek, now };
}

// A report goes out later only when it shrinks the last rectangle sent.
export function sendsLater(hit, lastSent, now) {
  return !now && lastSent != null && area(hit) < area(lastSent);
}

// The argument record of set_hit_rect, in whole CSS pixels (halves upwards).
export function hitRectArgs(rep) {
  const n = (v) => Math.floor(v + 0.5);
  const [x, y, w, h] = rep.hit;
  const [nx, ny, nw, nh] = rep.near;
  return {
    x: n(x), y: n(y), w: n(w), h: n(h),
    nx: n(nx), ny: n(ny), nw: n(nw), nh: n(nh),
    reach: n(rep.reach), peek: n(rep.peek),
  };
}

// The next centre widget for a wheel step; an unknown current widget counts
// as index -1.
export function nextIdleWidget(current, deltaY) {
  const i = IDLE_WIDGETS.indexOf(current);
  const n = IDLE_WIDGETS.length;
  return IDLE_WIDGETS[(i + (deltaY > 0 ? 1 : n - 1)) % n];
}
