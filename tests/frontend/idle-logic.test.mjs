// The idle widgets' content choice and width formulas without a page or fonts:
// widths are injected, never measured.
import { test } from "node:test";
import assert from "node:assert/strict";
import { DEFAULTS } from "../../frontend/js/store.js";
import {
  idleModel, idleWidth, peekWidth, peekParts, structuralChange, runningTimers, meetingLabel,
  isNight, parseHM, statusDot,
} from "../../frontend/js/idle-model.js";

const NOW = new Date(2026, 2, 4, 10, 7);
const S = { ...DEFAULTS };
const PLAYING = { has: true, playing: true, title: "Song", artist: "Artist" };
const CD = { kind: "cd", rem: 90_000, frac: 0.25, color: "var(--orange)", label: "Timer", up: false };
const SW = { kind: "sw", rem: 65_000, frac: null, color: "var(--green)", label: "Stopwatch", up: true };

function model(over = {}) {
  return idleModel({
    sys: { battery: { has: false }, mic: [], cam: [] },
    media: { has: false },
    art: "data:image/png;base64,AAAA",
    micMuted: false,
    downloads: [],
    unread: 0,
    weather: null,
    timers: [],
    uploadStreak: 0,
    now: NOW,
    clockFlash: false,
    ...over,
    s: { ...S, ...(over.s || {}) },
  });
}

// A compact picture of a model: kinds (with the text where there is one).
const kinds = (parts) => parts.map((p) => (p.text ? `${p.kind}:${p.text}` : p.kind));
const pic = (m) => ({ left: kinds(m.left), center: m.center ? kinds([m.center])[0] : null, right: kinds(m.right), wide: m.wide });

test("the idle content model", () => {
  const cases = [
    ["nothing going on", {}, { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["music playing", { media: PLAYING }, { left: ["art"], center: null, right: ["eq", "dot"], wide: true }],
    ["music paused shows the clock", { media: { ...PLAYING, playing: false } }, { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["countdown while music plays: the chip wins over the equaliser", { media: PLAYING, timers: [CD] },
      { left: ["art"], center: null, right: ["timer-chip:01:30", "dot"], wide: true }],
    ["only a stopwatch", { timers: [SW] }, { left: ["timer-icon"], center: null, right: ["timer-time:1:05", "dot"], wide: true }],
    ["countdown and stopwatch", { timers: [CD, SW] },
      { left: ["timer-icon"], center: null, right: ["timer-time:01:30", "timer-chip:1:05", "dot"], wide: true }],
    ["two downloads", { downloads: [{ speed: 1048576 }, { speed: 524288 }] },
      { left: ["download"], center: null, right: ["speed:1.5 MB/s", "dot"], wide: true }],
    ["downloads off", { downloads: [{ speed: 1 }], s: { downloadActivity: false } },
      { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["upload streak of 3", { uploadStreak: 3, sys: { mic: [], cam: [], net_tx: 2_000_000 } },
      { left: ["upload"], center: null, right: ["speed:1.9 MB/s", "dot"], wide: true }],
    ["upload streak of 2", { uploadStreak: 2, sys: { mic: [], cam: [], net_tx: 2_000_000 } },
      { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["work mode shows the app", { s: { workMode: true }, sys: { mic: [], cam: [], app: "Code" } },
      { left: ["app"], center: null, right: ["dot"], wide: true }],
    ["meeting with music and both devices", {
      s: { meetingMode: true }, media: PLAYING, micMuted: true,
      sys: { mic: ["Chrome", "Zoom"], cam: ["Zoom", "OBS"] },
    }, { left: ["art", "mic", "cam"], center: null, right: ["meeting-app", "dot"], wide: true }],
    ["microphone in use without meeting mode", { sys: { mic: ["Zoom"], cam: [] } },
      { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["unread 12", { unread: 12 }, { left: [], center: "clock:10:07", right: ["badge:9+", "dot"], wide: false }],
    ["no status dot", { s: { statusDot: false } }, { left: [], center: "clock:10:07", right: [], wide: false }],
    ["weather before the first reading", { s: { idleWidget: "weather" } }, { left: [], center: "weather:–°", right: ["dot"], wide: false }],
    ["date", { s: { idleWidget: "date" } }, { left: [], center: "date:Wed, Mar 4", right: ["dot"], wide: false }],
    ["blank", { s: { idleWidget: "blank" } }, { left: [], center: null, right: ["dot"], wide: false }],
    ["unknown widget", { s: { idleWidget: "nope" } }, { left: [], center: null, right: ["dot"], wide: false }],
    ["battery widget without a battery shows the clock", { s: { idleWidget: "battery" } },
      { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
    ["battery widget forces the battery", { s: { idleWidget: "battery", showBatteryWhen: "never" },
      sys: { battery: { has: true, percent: 80, charging: false }, mic: [], cam: [] } },
    { left: [], center: "battery", right: ["dot"], wide: false }],
    ["mascot replaces the widget", { s: { mascot: true, idleWidget: "date" } }, { left: [], center: "eyes", right: ["dot"], wide: false }],
    ["clock on minute, outside the flash", { s: { clockOnMinute: true } }, { left: [], center: null, right: ["dot"], wide: false }],
    ["clock on minute, inside the flash", { s: { clockOnMinute: true }, clockFlash: true },
      { left: [], center: "clock:10:07", right: ["dot"], wide: false }],
  ];
  for (const [name, over, want] of cases) assert.deepEqual(pic(model(over)), want, name);
});

test("details of the parts: meeting label, edge bar, weather, 12-hour clock", () => {
  const meet = model({ s: { meetingMode: true }, sys: { mic: ["Chrome", "Zoom"], cam: ["Zoom", "OBS"] } });
  assert.deepEqual(meet.right[0], { kind: "meeting-app", name: "Zoom", more: 2 });
  assert.deepEqual(meetingLabel(["Chrome"], []), { name: "Chrome", more: 0 });
  assert.equal(meet.left.find((p) => p.kind === "mic").muted, false);

  assert.deepEqual(model({ timers: [SW, CD] }).bar, { value: 0.75, color: "var(--orange)" });
  assert.equal(model({ timers: [SW] }).bar, null);
  assert.deepEqual(model({ downloads: [{ speed: 1 }] }).bar, { indeterminate: true, color: "var(--blue)" });

  const w = model({ s: { idleWidget: "weather" }, weather: { code: 0, isDay: true, temp: 30.6 } });
  assert.equal(w.center.text, "☀️ 31°");
  assert.equal(w.center.faint, false);
});

test("compact battery and the status dot", () => {
  const batt = (b, s = {}) => model({ sys: { battery: { has: true, ...b }, mic: [], cam: [] }, s }).right;
  assert.deepEqual(batt({ percent: 20, charging: false }), [
    { kind: "battery", percent: 20, charging: false, low: true }, { kind: "dot", color: "var(--orange)", pulse: false }]);
  assert.deepEqual(batt({ percent: 21, charging: false }).map((p) => p.kind), ["dot"]);
  assert.deepEqual(batt({ percent: 90, charging: true }).map((p) => p.kind), ["battery", "dot"]);
  assert.deepEqual(batt({ percent: 90, charging: false }, { showBatteryWhen: "always" }).map((p) => p.kind), ["battery", "dot"]);
  assert.deepEqual(batt({ percent: 5, charging: false }, { showBatteryWhen: "never" }).map((p) => p.kind), ["dot"]);
  assert.deepEqual(statusDot({ mic: [], cam: ["x"], battery: { has: true, percent: 5 } }), { color: "var(--red)", pulse: true });
  assert.deepEqual(statusDot({ mic: [], cam: [] }), { color: "var(--green)", pulse: false });
});

test("idle width formula with injected slot widths", () => {
  const cases = [
    // [inputs, width]
    [{ pad: 12, L: 0, C: 40, R: 7, hasCenter: true, hasRight: true }, 94],
    [{ pad: 12, L: 0, C: 200, R: 7, hasCenter: true, hasRight: true }, 254],
    [{ pad: 12, L: 20, C: 0, R: 30, hasLeft: true, hasRight: true, wide: true }, 300],
    [{ pad: 12, L: 150, C: 0, R: 160, hasLeft: true, hasRight: true, wide: true }, 362],
    [{ pad: 14, L: 0, C: 0, R: 7, hasRight: true }, 43],
    [{ pad: 12, L: 100.2, C: 0, R: 0, hasLeft: true }, 133],
    [{ pad: 12, L: 100.2, C: 0, R: 0, hasLeft: true, wide: true }, 300],
    [{ pad: 12, L: 290.2, C: 0, R: 0, hasLeft: true, wide: true }, 323],
    [{ pad: 12, L: 400, C: 0, R: 300, hasLeft: true, hasRight: true, wide: true }, 600],
  ];
  for (const [inp, want] of cases) {
    const w = idleWidth({ hasLeft: false, hasCenter: false, hasRight: false, wide: false, ...inp });
    assert.equal(w, want, JSON.stringify(inp));
  }
});

test("peek width and when the peek row is measured again", () => {
  assert.deepEqual([peekWidth(100), peekWidth(350.2), peekWidth(900)], [300, 359, 600]);
  assert.equal(structuralChange("<b>10:07</b>", "<b>10:08</b>"), false);
  assert.equal(structuralChange("<b>9:59</b>", "<b>10:00</b>"), false);
  assert.equal(structuralChange("<b>Song A</b>", "<b>Song B</b>"), true);
  assert.equal(structuralChange("<b>1 MB/s</b>", "<b>1 KB/s</b>"), true);
});

test("peek row parts", () => {
  const inp = (over) => ({ media: { has: false }, art: null, timers: [], weather: null, sys: { battery: { has: false } }, now: NOW, ...over });
  assert.deepEqual(kinds(peekParts(inp({}))), ["date:Wednesday, Mar 4", "time:10:07"]);
  assert.deepEqual(kinds(peekParts(inp({ weather: { code: 3, isDay: true, temp: 21 }, sys: { battery: { has: true, percent: 50 } } }))),
    ["date:Wednesday, Mar 4", "time:10:07", "weather:☁️ 21° Cloudy", "battery"]);
  const media = peekParts(inp({ media: { ...PLAYING, title: "<img src=x onerror=alert(1)>" } }));
  assert.deepEqual(media, [{ kind: "media", url: null, title: "<img src=x onerror=alert(1)>", titleMax: 190, artist: "Artist", playing: true }]);
  const both = peekParts(inp({ media: PLAYING, timers: [CD] }));
  assert.deepEqual(kinds(both), ["timer:01:30", "media"]);
  assert.equal(both[1].titleMax, 130);
  assert.equal(both[1].artist, null);
});

test("running timers from the timer service", () => {
  const now = 1_000_000;
  const svc = {
    pomo: { running: true, phase: "long" },
    pomoRemaining: () => 450_000,
    phaseLen: (p) => (p === "long" ? 900_000 : 0),
    countdown: { running: true, total: 0 },
    cdRemaining: () => 0,
    sw: { running: false },
    swElapsed: () => now,
  };
  assert.deepEqual(runningTimers(svc), [
    { kind: "pomo", rem: 450_000, frac: 0.5, color: "var(--green)", label: "Long break", up: false },
    { kind: "cd", rem: 0, frac: 0, color: "var(--orange)", label: "Timer", up: false },
  ]);
  // A stored phase record may carry anything: only the table's own phases have their label.
  for (const [phase, color, label] of [["focus", "var(--red)", "Focus"], ["break", "var(--green)", "Break"], ["constructor", "var(--green)", "Break"]]) {
    const [pomo] = runningTimers({ ...svc, pomo: { running: true, phase }, phaseLen: () => 900_000, countdown: { running: false } });
    assert.deepEqual([pomo.color, pomo.label], [color, label], phase);
  }
});

test("night hours", () => {
  const from = parseHM("21:00");
  const to = parseHM("06:00");
  const cases = [[20 * 60 + 59, false], [21 * 60, true], [0, true], [5 * 60 + 59, true], [6 * 60, false]];
  for (const [m, night] of cases) assert.equal(isNight(m, from, to), night, String(m));
  assert.equal(isNight(600, parseHM("09:00"), parseHM("17:00")), true);
  assert.equal(isNight(600, 600, 600), false, "equal ends never give night");
  assert.equal(isNight(600, parseHM("x"), 700), false);
});
