// The island's arithmetic without a page: geometry per mode and style, the
// hit report, its send-now-or-later rule and rounding, and the wheel cycle.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  computeGeometry, rectOf, computeHitReport, sendsLater, hitRectArgs, nextIdleWidget, STRIP,
} from "../../frontend/js/island-geometry.js";

const VIEW = { floating: false, idleSize: "m", idleW: 0, peekW: 360, act: { w: 380, h: 64 } };
const W = 720;

test("geometry per mode, style, size and tuck", () => {
  const cases = [
    // [mode, tucked, view overrides, expected {w, h, r, rt, sh, top}]
    ["idle", false, {}, { w: 196, h: 32, r: 12, rt: 0, sh: 8, top: 0 }],
    ["idle", false, { idleSize: "s" }, { w: 176, h: 28, r: 12, rt: 0, sh: 8, top: 0 }],
    ["idle", false, { idleSize: "xl" }, { w: 196, h: 32, r: 12, rt: 0, sh: 8, top: 0 }],
    ["idle", false, { idleW: 300 }, { w: 300, h: 32, r: 12, rt: 0, sh: 8, top: 0 }],
    ["idle", false, { idleW: 150 }, { w: 196, h: 32, r: 12, rt: 0, sh: 8, top: 0 }],
    ["idle", false, { floating: true, idleSize: "l" }, { w: 216, h: 36, r: 18, rt: 18, sh: 0, top: 8 }],
    ["peek", false, {}, { w: 360, h: 44, r: 18, rt: 0, sh: 10, top: 0 }],
    ["peek", false, { idleW: 400 }, { w: 440, h: 44, r: 18, rt: 0, sh: 10, top: 0 }],
    ["peek", false, { floating: true }, { w: 360, h: 44, r: 22, rt: 22, sh: 0, top: 8 }],
    ["activity", false, { act: { w: 340, h: 48 } }, { w: 340, h: 48, r: 24, rt: 0, sh: 12, top: 0 }],
    ["activity", false, { act: { w: 300, h: 44 } }, { w: 300, h: 44, r: 22, rt: 0, sh: 12, top: 0 }],
    ["activity", false, { floating: true }, { w: 380, h: 64, r: 30, rt: 30, sh: 0, top: 8 }],
    ["expanded", false, {}, { w: 640, h: 290, r: 34, rt: 0, sh: 14, top: 0 }],
    ["expanded", false, { floating: true }, { w: 640, h: 290, r: 34, rt: 34, sh: 0, top: 8 }],
    ["expanded", true, {}, { w: 640, h: 290, r: 34, rt: 0, sh: 14, top: 0 }],
    ["idle", true, { idleW: 400 }, { w: 110, h: 6, r: 3, rt: 0, sh: 3, top: 0 }],
    ["peek", true, { floating: true }, { w: 110, h: 6, r: 3, rt: 3, sh: 0, top: 2 }],
  ];
  for (const [mode, tucked, over, want] of cases) {
    assert.deepEqual(computeGeometry(mode, tucked, { ...VIEW, ...over }), want, `${mode} ${tucked} ${JSON.stringify(over)}`);
  }
});

test("a rectangle starts at the top edge and includes the shoulders", () => {
  assert.deepEqual(rectOf(computeGeometry("idle", false, VIEW), W), [254, 0, 212, 32]);
  assert.deepEqual(rectOf(computeGeometry("expanded", false, VIEW), W), [26, 0, 668, 290]);
  assert.deepEqual(rectOf(computeGeometry("idle", false, { ...VIEW, floating: true }), W), [262, 0, 196, 40]);
});

function report(over = {}) {
  const mode = over.mode ?? "idle";
  const view = { ...VIEW, ...(over.view || {}) };
  const tucked = over.tucked ?? false;
  return computeHitReport({
    g: computeGeometry(mode, tucked, view),
    full: computeGeometry(mode, false, view),
    mode,
    hidden: false,
    tuckOn: false,
    hovering: false,
    windowW: W,
    hoverReach: 0,
    peekDistance: 45,
    menu: null,
    ...over,
  });
}

test("the hit report in each situation", () => {
  const cases = [
    ["default idle", {}, { hit: [254, 0, 212, 32], near: [254, 0, 212, 32], reach: 0, peek: 45, now: false }],
    ["expanded", { mode: "expanded" }, { hit: [26, 0, 668, 290], near: [26, 0, 668, 290], reach: 0, peek: 45, now: false }],
    ["hidden", { hidden: true, hoverReach: 30 }, { hit: [0, 0, 0, 0], near: [0, 0, 0, 0], reach: 0, peek: 0, now: false }],
    ["tucked at rest", { tucked: true, tuckOn: true, peekDistance: 10, hoverReach: 20 },
      { hit: [254, 0, 212, STRIP], near: [254, 0, 212, 32], reach: 0, peek: 30, now: true }],
    ["tucked but hovered", { tucked: false, tuckOn: true, hovering: true },
      { hit: [254, 0, 212, 32], near: [254, 0, 212, 32], reach: 0, peek: 45, now: false }],
    ["tuck applies but not at rest", { mode: "activity", tuckOn: true, hoverReach: 20 },
      { hit: [158, 0, 404, 64], near: [158, 0, 404, 64], reach: 20, peek: 45, now: false }],
    ["peek distance 0", { peekDistance: 0 }, { hit: [254, 0, 212, 32], near: [254, 0, 212, 32], reach: 0, peek: 0, now: false }],
  ];
  for (const [name, over, want] of cases) assert.deepEqual(report(over), want, name);
});

test("reach and peek are clamped, and odd values fall back", () => {
  const cases = [
    [75, 500, 60, 200],
    [-3, -1, 0, 0],
    ["abc", "x", 0, 45],
    [NaN, Infinity, 0, 45],
    [undefined, null, 0, 45],
    [12.4, 80, 12.4, 80],
  ];
  for (const [hoverReach, peekDistance, reach, peek] of cases) {
    const r = report({ hoverReach, peekDistance });
    assert.deepEqual([r.reach, r.peek], [reach, peek], `${hoverReach} ${peekDistance}`);
  }
});

test("an open context menu widens the hit rectangle to cover it", () => {
  const r = report({ menu: { left: 200.5, right: 400.5, bottom: 300 } });
  assert.deepEqual(r.hit, [200.5, 0, 265.5, 300]);
  assert.deepEqual(r.near, [254, 0, 212, 32]);
  assert.deepEqual(hitRectArgs(r), { x: 201, y: 0, w: 266, h: 300, nx: 254, ny: 0, nw: 212, nh: 32, reach: 0, peek: 45 });
});

test("only a shrinking rectangle waits", () => {
  const big = [26, 0, 668, 290];
  const small = [254, 0, 212, 32];
  assert.equal(sendsLater(small, big, false), true);
  assert.equal(sendsLater(small, big, true), false);
  assert.equal(sendsLater(big, small, false), false);
  assert.equal(sendsLater(small, small, false), false);
  assert.equal(sendsLater(small, null, false), false, "the first report goes at once");
});

test("report values round to whole pixels, halves upwards", () => {
  const args = hitRectArgs({ hit: [253.5, 0, 212.49, 31.5], near: [-0.5, 0, 1.5, 2.5], reach: 0.5, peek: 44.4 });
  assert.deepEqual(args, { x: 254, y: 0, w: 212, h: 32, nx: 0, ny: 0, nw: 2, nh: 3, reach: 1, peek: 44 });
});

test("the wheel walks the idle widgets in a cycle", () => {
  const cases = [
    ["clock", 1, "weather"], ["clock", -1, "blank"], ["date", 1, "blank"], ["blank", -1, "date"],
    ["nope", 1, "blank"], ["nope", -1, "battery"], ["clock", 0, "blank"],
  ];
  for (const [cur, dy, next] of cases) assert.equal(nextIdleWidget(cur, dy), next, `${cur} ${dy}`);
});
