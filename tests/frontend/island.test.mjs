// The island shell in a real page with the fake host and a paused fake clock:
// the hit reports it sends, and how host events, clicks and the wheel move it
// between its modes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openIsland } from "./island-page.mjs";

const fx = frontend();

const IDLE = { x: 254, y: 0, w: 212, h: 32, nx: 254, ny: 0, nw: 212, nh: 32, reach: 0, peek: 45 };
const EXPANDED = { x: 26, y: 0, w: 668, h: 290, nx: 26, ny: 0, nw: 668, nh: 290, reach: 0, peek: 45 };
const PEEK = { x: 170, y: 0, w: 380, h: 44, nx: 170, ny: 0, nw: 380, nh: 44, reach: 0, peek: 45 };

// Opens the fixture page, starts the island and records its bus events.
async function mount(opts = {}) {
  const env = await openIsland(fx, opts);
  await env.page.evaluate(async () => {
    window.I = await import("/js/island.js");
    window.S = await import("/js/store.js");
    window.__bus = [];
    for (const name of ["mode", "pin", "collapsed", "outside-press", "dbl-action", "scroll-volume", "set-idle-widget", "open-tab"]) {
      window.S.bus.on(name, (p) => window.__bus.push([name, p && p.mode ? p.mode : p ?? null]));
    }
    window.I.initIsland();
  });
  const { page, host } = env;
  const reports = async () => (await host.invokes("set_hit_rect")).map((c) => ({ ...c.args, at: c.at }));
  const args = async () => (await reports()).map(({ at, ...a }) => a);
  const run = (ms) => page.clock.runFor(ms);
  const island = () => page.evaluate(() => ({ ...window.I.island, cls: document.getElementById("island").className }));
  const bus = () => page.evaluate(() => window.__bus.splice(0));
  const call = (fn, ...a) => page.evaluate(([f, a]) => window.I[f](...a), [fn, a]);
  const set = (key, value) => page.evaluate(([k, v]) => window.S.setSetting(k, v), [key, value]);
  return { ...env, reports, args, run, island, bus, call, set };
}

test("the first report, expanding at once and shrinking 420 ms late", async () => {
  const t = await mount();
  assert.deepEqual(await t.args(), [IDLE]);
  const vars = await t.page.evaluate(() => {
    const s = document.getElementById("island").style;
    return ["--w", "--h", "--r", "--rt", "--sh"].map((k) => s.getPropertyValue(k));
  });
  assert.deepEqual(vars, ["196px", "32px", "12px", "0px", "8px"]);

  await t.call("expand");
  assert.deepEqual((await t.args()).slice(1), [EXPANDED], "a larger rectangle goes at once");

  await t.call("collapse", true);
  await t.run(419);
  assert.equal((await t.args()).length, 2, "the smaller one waits");
  await t.run(1);
  assert.deepEqual((await t.args()).slice(2), [IDLE]);

  // A second report inside the 420 ms replaces the waiting one.
  await t.call("expand");
  await t.call("collapse", true);
  await t.run(200);
  const before = (await t.reports()).length;
  await t.call("setMode", "peek");
  await t.run(419);
  assert.equal((await t.reports()).length, before);
  await t.run(1);
  const late = (await t.reports()).slice(before);
  assert.equal(late.length, 1, "the replaced report is never sent");
  assert.deepEqual({ ...late[0], at: undefined }, { ...PEEK, at: undefined });
});

test("a stored idle size that names no entry of the size table is the medium pill", async () => {
  for (const idleSize of ["constructor", "toString", 7]) {
    const t = await mount({ storage: { "zarvel.settings": JSON.stringify({ idleSize }) } });
    assert.deepEqual(await t.args(), [IDLE], String(idleSize));
  }
});

test("the system's reduced-motion preference beats the spring's length, also when it changes later", async () => {
  const t = await mount();
  const durations = () =>
    t.page.evaluate(() => [
      getComputedStyle(document.documentElement).getPropertyValue("--dur").trim(),
      getComputedStyle(document.getElementById("island")).transitionDuration.split(", ")[0],
    ]);
  // The page hears of the change with its next rendering step.
  const settled = (dur) =>
    t.page.waitForFunction((d) => getComputedStyle(document.getElementById("island")).transitionDuration.startsWith(d + ","), dur, { polling: 20 });
  const [spring] = await durations();
  assert.notEqual(spring, "0.01s");
  await t.page.emulateMedia({ reducedMotion: "reduce" });
  await settled("0.01s");
  assert.deepEqual(await durations(), ["0.01s", "0.01s"]);
  await t.page.emulateMedia({ reducedMotion: "no-preference" });
  await settled(spring);
  assert.deepEqual(await durations(), [spring, spring]);
});

test("hiding sends zeros; hiding twice acts once, pausing twice acts twice", async () => {
  const t = await mount();
  await t.call("setHidden", true);
  await t.call("setHidden", true);
  assert.equal((await t.args()).length, 1);
  await t.run(420);
  const zero = { x: 0, y: 0, w: 0, h: 0, nx: 0, ny: 0, nw: 0, nh: 0, reach: 0, peek: 0 };
  assert.deepEqual((await t.args()).slice(1), [zero]);
  assert.match((await t.island()).cls, /\bhidden\b/);

  await t.call("setHidden", false);
  assert.deepEqual((await t.args()).slice(2), [IDLE]);
  await t.call("setPaused", true);
  await t.run(420);
  await t.call("setPaused", true);
  assert.deepEqual((await t.args()).slice(3), [zero, zero], "a second pause reports again");
  assert.equal(await t.page.evaluate(() => window.S.state.paused), true);

  // Hiding and pausing close an open panel, even a pinned one.
  await t.call("setPaused", false);
  await t.call("expand");
  await t.call("togglePin", true);
  await t.call("setHidden", true);
  assert.equal((await t.island()).mode, "idle");
});

test("a covering window tucks the pill into a strip", async () => {
  const t = await mount();
  const STRIP = { ...IDLE, h: 7, peek: 45 };
  await t.host.emit("cover", true);
  assert.deepEqual((await t.args()).at(-1), STRIP, "the strip goes out at once");

  await t.host.emit("near", true);
  let s = await t.island();
  assert.equal(s.tucked, true);
  assert.equal(s.mode, "idle", "no peek while tucked");
  assert.match(s.cls, /\btucked\b/);
  assert.equal(await t.page.evaluate(() => document.getElementById("island").style.getPropertyValue("--w")), "110px");
  assert.deepEqual((await t.args()).at(-1), STRIP, "near rectangle stays the untucked pill");

  await t.set("peekDistance", 10);
  assert.equal((await t.args()).at(-1).peek, 30, "peek at least 30 while tucked");
  await t.set("peekDistance", 45);

  // Leaving the near zone untucks 420 ms later.
  await t.host.emit("near", false);
  await t.run(419);
  assert.equal((await t.island()).tucked, true);
  await t.run(1);
  assert.equal((await t.island()).tucked, false);

  // The pointer on the strip opens it at once.
  await t.host.emit("near", true);
  assert.equal((await t.island()).tucked, true);
  await t.host.emit("hover", true);
  s = await t.island();
  assert.equal(s.tucked, false);
  assert.equal(s.mode, "peek");
  assert.deepEqual((await t.args()).at(-1), { ...PEEK, nx: 170, nw: 380 });

  // Tuck "always" stays a strip without the near zone; "off" never tucks.
  await t.host.emit("hover", false);
  await t.host.emit("near", false);
  await t.set("tuck", "always");
  assert.equal((await t.island()).tucked, true);
  await t.set("tuck", "off");
  assert.equal((await t.island()).tucked, false);
  assert.deepEqual((await t.args()).at(-1), IDLE);
});

test("cover while peeking drops to idle and tucks", async () => {
  const t = await mount();
  await t.host.emit("near", true);
  assert.equal((await t.island()).mode, "peek");
  await t.host.emit("cover", true);
  const s = await t.island();
  assert.equal(s.mode, "idle");
  assert.equal(s.tucked, true);
});

test("reach and peek settings are clamped and reported at once", async () => {
  const t = await mount();
  const cases = [
    ["hoverReach", 75, "reach", 60],
    ["hoverReach", "wide", "reach", 0],
    ["hoverReach", 12, "reach", 12],
    ["peekDistance", 500, "peek", 200],
    ["peekDistance", "far", "peek", 45],
    ["peekDistance", 0, "peek", 0],
  ];
  for (const [key, value, field, want] of cases) {
    await t.set(key, value);
    assert.equal((await t.args()).at(-1)[field], want, `${key} ${value}`);
  }
});

test("hover, near and outside presses drive the modes", async () => {
  const t = await mount();
  await t.host.emit("near", true);
  assert.equal((await t.island()).mode, "peek");
  await t.host.emit("near", false);
  assert.equal((await t.island()).mode, "idle");

  // Hover peeks, and resting on the pill expands after hoverDelay.
  await t.host.emit("hover", true);
  assert.equal((await t.island()).mode, "peek");
  await t.run(259);
  assert.equal((await t.island()).mode, "peek");
  await t.run(1);
  assert.equal((await t.island()).mode, "expanded");
  assert.deepEqual((await t.args()).at(-1), EXPANDED);

  // Leaving collapses 380 ms later unless the pointer comes back.
  await t.host.emit("hover", false);
  await t.run(300);
  await t.host.emit("hover", true);
  await t.run(500);
  assert.equal((await t.island()).mode, "expanded");
  await t.host.emit("hover", false);
  await t.run(380);
  assert.equal((await t.island()).mode, "idle");
  await t.bus();

  // A soft pin holds against leaving but not against an outside press.
  await t.call("openSticky", "notes");
  assert.deepEqual(await t.bus(), [["open-tab", "notes"], ["mode", "expanded"], ["pin", true]]);
  await t.run(1000);
  assert.equal((await t.island()).mode, "expanded");
  await t.host.emit("outside-press", null);
  assert.equal((await t.island()).mode, "idle");
  assert.deepEqual(await t.bus(), [["pin", false], ["mode", "idle"], ["collapsed", null], ["outside-press", null]]);

  // A hard pin holds against an outside press; the lock too.
  await t.call("expand");
  await t.call("togglePin", true);
  await t.host.emit("outside-press", null);
  assert.equal((await t.island()).mode, "expanded");
  await t.call("togglePin", false);
  await t.call("holdOpen", true);
  await t.host.emit("outside-press", null);
  assert.equal((await t.island()).mode, "expanded");
  await t.call("holdOpen", false);
  await t.run(300);
  assert.equal((await t.island()).mode, "idle", "released hold collapses when not hovered");

  // A soft pin ends at the next hover enter.
  await t.call("openSticky");
  await t.host.emit("hover", true);
  const s = await t.island();
  assert.deepEqual([s.pinned, s.soft], [false, false]);
});

test("typing holds the panel open; focus leaving it collapses 200 ms later", async () => {
  const t = await mount();
  await t.page.evaluate(() => {
    const input = document.createElement("input");
    input.id = "field";
    document.querySelector("#island .layer.expanded .panels").append(input);
    window.I.expand();
    input.focus();
  });
  await t.host.emit("hover", true);
  await t.host.emit("hover", false);
  await t.run(1000);
  assert.equal((await t.island()).mode, "expanded", "the pointer leaving does not close it while typing");

  await t.page.evaluate(() => document.getElementById("field").blur());
  await t.run(199);
  assert.equal((await t.island()).mode, "expanded");
  await t.run(1);
  assert.equal((await t.island()).mode, "idle");
});

test("in an activity a hover neither changes the mode nor expands", async () => {
  const t = await mount();
  await t.call("setMode", "activity");
  await t.host.emit("hover", true);
  await t.run(2000);
  assert.equal((await t.island()).mode, "activity");
  await t.call("rest");
  assert.equal((await t.island()).mode, "peek", "rest peeks while hovered");
});

test("peek off: near and hover keep the pill idle", async () => {
  const t = await mount();
  await t.set("peek", false);
  await t.set("openOn", "click");
  await t.host.emit("near", true);
  await t.host.emit("hover", true);
  await t.run(2000);
  assert.equal((await t.island()).mode, "idle");
});

test("clicks and double clicks", async () => {
  const t = await mount();
  const body = t.page.locator("#island .body");
  await body.click();
  await t.run(229);
  assert.equal((await t.island()).mode, "idle");
  await t.run(1);
  assert.equal((await t.island()).mode, "expanded");
  await t.call("collapse", true);
  await t.bus();

  await body.dblclick();
  await t.run(1000);
  assert.equal((await t.island()).mode, "idle", "a double click never expands");
  assert.deepEqual(await t.bus(), [["dbl-action", "playpause"]]);

  await t.set("dblAction", "none");
  await body.click();
  assert.equal((await t.island()).mode, "expanded", "without a double-click action a click expands at once");

  // Clicks inside the panel never reach the pill's handlers.
  await t.bus();
  await t.page.evaluate(() => document.querySelector("#island .layer.expanded").dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
  assert.deepEqual(await t.bus(), []);
});

test("the wheel steps the idle widget at most every 280 ms", async () => {
  const t = await mount();
  await t.page.evaluate(() => {
    window.__prevented = [];
    window.addEventListener("wheel", (e) => window.__prevented.push(e.defaultPrevented));
  });
  await t.page.mouse.move(360, 16);
  await t.page.mouse.wheel(0, 100);
  await t.page.mouse.wheel(0, 100);
  await t.run(279);
  await t.page.mouse.wheel(0, -100);
  await t.run(1);
  await t.page.mouse.wheel(0, -100);
  assert.deepEqual(await t.bus(), [["set-idle-widget", "weather"], ["set-idle-widget", "blank"]]);
  assert.deepEqual(await t.page.evaluate(() => window.__prevented), [true, true, true, true]);

  await t.set("scrollAction", "volume");
  await t.bus();
  await t.page.mouse.wheel(0, -100);
  await t.page.mouse.wheel(0, 100);
  assert.deepEqual(await t.bus(), [["scroll-volume", 0.04], ["scroll-volume", -0.04]]);
});

test("an open context menu widens the hit rectangle", async () => {
  const t = await mount();
  await t.page.evaluate(() => {
    const ctx = document.getElementById("ctx");
    Object.assign(ctx.style, {
      position: "absolute", left: "250px", top: "40px", width: "200px", height: "300px", transform: "none", transition: "none",
    });
    ctx.classList.add("on");
    window.I.reportHit(undefined, true);
  });
  assert.deepEqual((await t.args()).at(-1), { ...IDLE, x: 250, w: 216, h: 340 });
});
