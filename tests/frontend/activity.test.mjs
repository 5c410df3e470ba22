// Activity cards in a real page with the fake host and a paused fake clock:
// the queue, priorities, same-key updates, sticky cards, clicks and drawing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openIsland } from "./island-page.mjs";

const fx = frontend();

async function mount() {
  const env = await openIsland(fx);
  await env.page.evaluate(async () => {
    window.I = await import("/js/island.js");
    window.A = await import("/js/activity.js");
    window.I.initIsland();
    window.__clicks = [];
  });
  const { page } = env;
  const show = (card) => page.evaluate((c) => {
    // onClick cannot cross from node: "log" records the click, "chain" shows another card.
    if (c.onClick === "log") c.onClick = (act) => window.__clicks.push(act ?? null);
    else if (c.onClick === "chain") c.onClick = () => window.A.showActivity({ key: c.key, title: "next", sticky: true });
    window.A.showActivity(c);
  }, card);
  const now = () => page.evaluate(() => {
    const c = window.A.currentActivity();
    return {
      key: c ? c.key ?? null : null,
      mode: window.I.island.mode,
      queue: window.A.queuedActivities().map((q) => q.key ?? null),
    };
  });
  const run = (ms) => page.clock.runFor(ms);
  const click = (sel = "#island .body") => page.locator(sel).click();
  return { ...env, show, now, run, click };
}

const REMINDER = { key: "rem-1", title: "Stand up", w: 460, sticky: true, priority: 9, force: true, nudge: "wiggle" };
const VOLUME = { key: "osd-volume", title: "Volume", bar: 0.4, w: 340, h: 48, duration: 1500, priority: 2, small: true };

test("a lower card waits behind a sticky one and shows after the click", async () => {
  const t = await mount();
  await t.show(REMINDER);
  const size = await t.page.evaluate(() => ({
    act: window.I.island.act,
    w: document.querySelector("#island .layer.activity").style.getPropertyValue("--act-w"),
    h: document.querySelector("#island .layer.activity").style.getPropertyValue("--act-h"),
  }));
  assert.deepEqual(size, { act: { w: 460, h: 64 }, w: "460px", h: "64px" });
  assert.deepEqual((await t.host.invokes("set_hit_rect")).at(-1).args.w, 460 + 24);

  await t.show(VOLUME);
  await t.run(60_000);
  assert.deepEqual(await t.now(), { key: "rem-1", mode: "activity", queue: ["osd-volume"] });
  await t.click();
  assert.deepEqual(await t.now(), { key: "osd-volume", mode: "activity", queue: [] });
  await t.run(1500);
  assert.deepEqual(await t.now(), { key: null, mode: "idle", queue: [] });
});

test("same-key cards update in place and re-arm their time", async () => {
  const t = await mount();
  await t.show(VOLUME);
  await t.run(1000);
  await t.show({ ...VOLUME, bar: 0.5 });
  await t.run(1499);
  assert.equal((await t.now()).key, "osd-volume");
  assert.equal(await t.page.evaluate(() => document.querySelector(".act-bar i").style.width), "50%");
  await t.run(1);
  assert.equal((await t.now()).key, null);
});

test("equal priority replaces for good; lower priority queues once per key", async () => {
  const t = await mount();
  await t.show({ key: "dl-done", priority: 2, duration: 6000 });
  await t.show({ key: "notif-1", priority: 2, duration: 5000 });
  assert.deepEqual(await t.now(), { key: "notif-1", mode: "activity", queue: [] });

  await t.show({ key: "low-batt", priority: 4, duration: 5000 });
  await t.show({ key: "track", title: "first", priority: 1 });
  await t.show({ key: "track", title: "second", priority: 1 });
  assert.deepEqual((await t.now()).queue, ["track"]);
  await t.run(5000);
  assert.equal(await t.page.evaluate(() => document.querySelector(".act-title").textContent), "first");
  await t.run(3500);
  assert.deepEqual(await t.now(), { key: null, mode: "idle", queue: [] });
});

test("a higher card sends a sticky one back to the head of the queue; it returns with its nudge", async () => {
  const t = await mount();
  await t.show(REMINDER);
  await t.show({ key: "alarm", priority: 10, sticky: true, force: true, nudge: "wiggle" });
  assert.deepEqual(await t.now(), { key: "alarm", mode: "activity", queue: ["rem-1"] });
  await t.run(600);
  await t.page.evaluate(() => window.A.dismissActivity());
  assert.deepEqual(await t.now(), { key: "rem-1", mode: "activity", queue: [] });
  assert.match(await t.page.evaluate(() => document.getElementById("island").className), /\bwiggle\b/);
});

test("while expanded, cards are dropped unless forced; a forced card closes the panel", async () => {
  const t = await mount();
  await t.page.evaluate(() => window.I.expand());
  await t.show({ key: "track", priority: 1 });
  await t.show({ key: "update", priority: 10 });
  assert.deepEqual(await t.now(), { key: null, mode: "expanded", queue: [] });
  await t.page.evaluate(() => window.I.togglePin(true));
  await t.show({ key: "clip-saved", priority: 2, force: true });
  assert.deepEqual(await t.now(), { key: "clip-saved", mode: "activity", queue: [] });
});

test("a sticky card under the panel comes back when the panel closes", async () => {
  const t = await mount();
  await t.show(REMINDER);
  await t.page.evaluate(() => window.I.expand());
  assert.deepEqual(await t.now(), { key: "rem-1", mode: "expanded", queue: [] });
  await t.page.evaluate(() => window.I.collapse(true));
  assert.deepEqual(await t.now(), { key: "rem-1", mode: "activity", queue: [] });
  assert.equal(await t.page.evaluate(() => document.querySelector(".act-title").textContent), "Stand up");

  // Lower cards then queue behind it visibly and follow it after the click.
  await t.show(VOLUME);
  await t.click();
  assert.equal((await t.now()).key, "osd-volume");
});

test("clicks: the button's data-act, cards kept by dismissOnClick false or replaced by their handler", async () => {
  const t = await mount();
  await t.show({
    key: "update-progress", title: "Downloading", duration: 180000, priority: 8, dismissOnClick: false,
    onClick: "log", right: '<button data-act="cancel"><b>Cancel</b></button>',
  });
  await t.click("#island .act-right b");
  await t.click("#island .act-title");
  assert.deepEqual(await t.page.evaluate(() => window.__clicks), ["cancel", null]);
  assert.equal((await t.now()).key, "update-progress");

  await t.show({ key: "update", priority: 9, onClick: "chain" });
  await t.click();
  const c = await t.page.evaluate(() => ({ title: window.A.currentActivity().title, sticky: window.A.currentActivity().sticky }));
  assert.deepEqual(c, { title: "next", sticky: true }, "the card shown by the handler stays");

  await t.page.evaluate(() => window.A.dismissActivity());
  await t.page.evaluate(() => window.A.dismissActivity());
  await t.click();
  assert.equal((await t.now()).key, null, "a click without a card does nothing");
});

test("drawing: outside text stays text, our markup is markup, the bar is clamped", async () => {
  const t = await mount();
  const evil = '<img src=x onerror="window.__pwned=1">';
  await t.show({
    key: "notif-1", icon: "<svg></svg>", iconBg: "#123456", title: evil, sub: "a & b", right: "<span>3</span>",
    bar: 1.3, small: true, cls: "has-logo wrap2",
  });
  const dom = await t.page.evaluate(() => {
    const act = document.querySelector("#island .layer.activity .act");
    return {
      cls: act.className,
      kids: [...act.children].map((c) => c.className),
      title: act.querySelector(".act-title").textContent,
      imgs: act.querySelectorAll("img").length,
      svg: act.querySelectorAll(".act-icon svg").length,
      bg: act.querySelector(".act-icon").style.backgroundColor,
      bar: act.querySelector(".act-bar i").style.width,
      right: act.querySelector(".act-right span").textContent,
      pwned: window.__pwned ?? null,
    };
  });
  assert.deepEqual(dom, {
    cls: "act small has-logo wrap2",
    kids: ["act-icon", "act-text", "act-bar", "act-right"],
    title: '<img src=x onerror="window.__pwned=1">',
    imgs: 0, svg: 1, bg: "rgb(18, 52, 86)", bar: "100%", right: "3", pwned: null,
  });

  const bars = [];
  for (const bar of [-1, 0, null, undefined]) {
    await t.show({ key: "b", bar, sticky: true });
    bars.push(await t.page.evaluate(() => document.querySelector(".act-bar i")?.style.width ?? "none"));
  }
  assert.deepEqual(bars, ["0%", "0%", "none", "none"]);
});

test("the chime schedules two tones per repetition and never throws", async () => {
  const t = await mount();
  const tones = await t.page.evaluate(() => {
    const started = [];
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      createOscillator() {
        const o = super.createOscillator();
        const start = o.start.bind(o);
        o.start = (s) => { started.push([o.frequency.value, s]); start(s); };
        return o;
      }
    };
    window.A.chime(2);
    // Offsets from the first tone: the audio clock runs on its own.
    return started.map(([f, s]) => [f, Math.round((s - started[0][1]) * 100) / 100]);
  });
  assert.deepEqual(tones, [[880, 0], [1320, 0.12], [880, 0.6], [1320, 0.72]]);
  await t.page.evaluate(() => {
    window.AudioContext = undefined;
  });
  await t.page.evaluate(() => window.A.chime());
});
