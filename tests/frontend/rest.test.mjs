// The resting island costs next to nothing: once the greeting has come and gone and the pointer is
// away, no endless animation runs anywhere on the page (hidden layers and a card that has left
// included) and nothing asks for animation frames. Something that is happening may move, and
// only where it can be seen, and in steps a few times a second, never every frame: a playing
// track's equaliser on the idle layer and its artwork's aurora. The theme's glow
// stays lit on the resting pill, steady, and the ambient motion comes back when the pill wakes.
// The page's own timers wake it about once a second at rest, and a countdown's four polls a
// second last only while it runs.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, setSettings, run, current, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();

// An 8x8 red picture: album colours light the aurora.
const RED_ART = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGM4ISeHFTEMLQkAkL9BAbKfPiIAAAAASUVORK5CYII=";
const track = (playing) => ({ has: true, playing, title: "Song", artist: "Band", key: "k1", pos_ms: 0, dur_ms: 1000 });

const CASES = [
  { name: "defaults, after the greeting", settings: {}, events: {}, running: [], glow: "0" },
  {
    name: "glow, mascot and a paused track",
    settings: { glow: true, mascot: true, idleWidget: "clock", nightMode: false },
    events: { media: track(false) },
    running: [],
    glow: "0.42",
    awake: ["bg-drift in body", "glow-breathe in glow"],
  },
  {
    name: "reduced motion while the microphone is in use",
    settings: { reduceMotion: true },
    events: { sys: { mic: ["Zoom"], cam: [], battery: { has: false } } },
    running: [],
  },
  {
    name: "a playing track",
    settings: {},
    events: { media: track(true) },
    running: Array(4).fill("eq-clock in layer idle on settled"),
  },
  {
    name: "a playing track with its artwork",
    settings: {},
    events: { media: track(true), "media-art": { key: "k1", url: RED_ART } },
    running: ["aurora-turn in aurora", ...Array(4).fill("eq-clock in layer idle on settled")],
  },
];

// Steps a second of each endless animation that runs: a continuous one counts as a frame's worth.
const STEPS_PER_SECOND_MAX = 10;
const stepRates = (page) =>
  page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === "running" && a.effect.getTiming().iterations === Infinity)
      .map((a) => {
        const steps = /steps\((\d+)/.exec(a.effect.getKeyframes()[0].easing || "");
        return steps ? Number(steps[1]) / (a.effect.getTiming().duration / 1000) : 60;
      }),
  );

// Endless animations that are running, each as "name in <class of its layer or element>".
const endless = (page) =>
  page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === "running" && a.effect.getTiming().iterations === Infinity)
      .map((a) => {
        const el = a.effect.target;
        return `${a.animationName} in ${(el.closest(".layer") || el.closest("[class]")).className}`;
      })
      .sort(),
  );

test("at rest nothing animates endlessly and no frame loop runs", async () => {
  for (const c of CASES) {
    const { page, host, errors } = await openMain(fx, { greet: true });
    await setSettings(page, c.settings);
    for (const [name, payload] of Object.entries(c.events)) await host.emit(name, payload);
    await host.emit("hover", false);
    await host.emit("near", false);
    await run(page, 6000); // the greeting shows and leaves; the mascot blinks
    await transitionsDone(page); // the idle layer's coming back runs on real time
    // The greeting card really was on screen, and its content stays in the hidden layer.
    assert.ok(await page.locator("#island .act.greet .greet-eyes").count(), c.name);
    assert.equal(await page.evaluate(async () => (await import("/js/island.js")).island.mode), "idle", c.name);

    assert.deepEqual(await endless(page), c.running, c.name);
    for (const rate of await stepRates(page)) assert.ok(rate <= STEPS_PER_SECOND_MAX, `${c.name}: ${rate} steps a second`);

    await page.evaluate(() => {
      window.__frames = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (fn) => {
        window.__frames++;
        return ask(fn);
      };
    });
    await run(page, 2000);
    assert.equal(await page.evaluate(() => window.__frames), 0, c.name);
    if (c.glow !== undefined) {
      const lit = await page.evaluate(() => getComputedStyle(document.querySelector("#island .glow")).opacity);
      assert.equal(lit, c.glow, c.name);
    }
    if (c.awake) {
      await host.emit("hover", true);
      await run(page, 100);
      const moving = (await endless(page)).filter((a) => !a.includes("layer"));
      assert.deepEqual(moving, c.awake, c.name);
    }
    assert.deepEqual(errors, [], c.name);
    await page.context().close();
  }
});

// Each running clock of the page's stepped motion (the idle layer's four bars, the aurora, the
// background's drift; the bars of hidden layers are held): how far its steps lie from the page's
// shared ticks (ms), and how long each of its keyframe segments' steps lasts.
const CLOCKS = ["eq-clock", "aurora-turn", "bg-drift"];
const runningClocks = (page) =>
  page.evaluate(async (names) => {
    const { TICK_MS } = await import("/js/step-clock.js");
    return document
      .getAnimations()
      .filter((a) => names.includes(a.animationName) && a.playState === "running")
      .map((a) => {
        const { duration, delay } = a.effect.getTiming();
        const frames = a.effect.getKeyframes();
        const steps = frames.slice(0, -1).map((k, i) => {
          const n = Number(/steps\((\d+)/.exec(k.easing)?.[1]);
          return ((frames[i + 1].computedOffset - k.computedOffset) * duration) / n;
        });
        const off = a.startTime === null ? NaN : (((a.startTime + delay) % TICK_MS) + TICK_MS) % TICK_MS;
        return { name: a.animationName, off: Math.min(off, TICK_MS - off), steps, tick: TICK_MS };
      });
  }, CLOCKS);

// Waits (with a deadline) until the running clocks are the expected ones, all on the ticks.
async function waitOnTicks(page, what, expected) {
  const deadline = Date.now() + 10_000;
  let clocks = await runningClocks(page);
  while (Date.now() < deadline && !clocks.every((c) => c.off < 1)) {
    await new Promise((ok) => setTimeout(ok, 50));
    clocks = await runningClocks(page);
  }
  assert.deepEqual(clocks.map((c) => c.name).sort(), expected, what);
  for (const c of clocks) {
    assert.ok(c.off < 1, `${what}: ${c.name} steps ${c.off} ms off the ticks`);
    for (const step of c.steps) {
      assert.ok(Math.abs(step / c.tick - Math.round(step / c.tick)) < 1e-6, `${what}: ${c.name} steps every ${step} ms`);
    }
  }
}

test("a playing track's bars, aurora and background step on the same ticks, also once they move again after a pause", async () => {
  const { page, host, errors } = await openMain(fx);
  await setSettings(page, { background: "gradient", gradientMotion: true });
  await host.emit("media", track(true));
  await host.emit("media-art", { key: "k1", url: RED_ART });
  await host.emit("hover", false);
  await host.emit("near", false);
  await run(page, 3000);
  await waitOnTicks(page, "playing", ["aurora-turn", ...Array(4).fill("eq-clock")]);

  // The pointer on the pill opens the panel: the bars are held, the background drifts.
  await host.emit("hover", true);
  await run(page, 1000);
  await waitOnTicks(page, "panel open", ["aurora-turn", "bg-drift"]);
  await new Promise((ok) => setTimeout(ok, 130)); // real time: the held bars fall behind the ticks
  await host.emit("hover", false);
  await run(page, 3000);
  await waitOnTicks(page, "after the pause", ["aurora-turn", ...Array(4).fill("eq-clock")]);
  assert.deepEqual(errors, []);
  await page.context().close();
});

// Counts the page's timer callbacks from its first script on; installed before a reload so that
// the timers started at load are counted too.
async function countWakes(page) {
  await page.addInitScript(() => {
    window.__wakes = 0;
    for (const name of ["setInterval", "setTimeout"]) {
      const start = window[name].bind(window);
      window[name] = (fn, ...rest) =>
        start(typeof fn === "function" ? (...a) => (window.__wakes++, fn(...a)) : fn, ...rest);
    }
  });
  await page.reload();
}

async function wakesOver(page, ms) {
  await page.evaluate(() => (window.__wakes = 0));
  await run(page, ms);
  return page.evaluate(() => window.__wakes);
}

const countdown = (page, script) =>
  page.evaluate(async (s) => {
    const t = await import("/js/services/timers.js");
    if (s === "start") {
      t.cdSet(10_000);
      t.cdToggle();
    }
    return t.countdown.running;
  }, script);

test("at rest the page's own timers wake it about once a second, also after a countdown has rung", async () => {
  const { page, host, errors } = await openMain(fx);
  await countWakes(page);
  await host.emit("hover", false);
  await run(page, 5000);
  const perMinute = 90;
  assert.ok((await wakesOver(page, 60_000)) < perMinute, "before the countdown");

  // While the countdown runs its end is watched four times a second and announced on time.
  await countdown(page, "start");
  assert.ok((await wakesOver(page, 9_000)) >= 36);
  await run(page, 1_000);
  assert.equal(await countdown(page), false);
  assert.equal((await current(page))?.key, "alarm");
  await page.evaluate(async () => (await import("/js/activity.js")).dismissActivity());
  await run(page, 5000);
  assert.ok((await wakesOver(page, 60_000)) < perMinute, "after the countdown");
  assert.deepEqual(errors, []);
});
