// The idle widgets in a real page with the fake host and a paused fake clock
// (10:00): what the slots and the peek row show, that outside text stays
// text, when widths are measured, the mascot, the hourly eyes and night dimming.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openIsland } from "./island-page.mjs";

const fx = frontend();

async function mount({ init = true } = {}) {
  const env = await openIsland(fx);
  await env.page.evaluate(async (init) => {
    window.I = await import("/js/island.js");
    window.D = { ...(await import("/js/idle.js")), ...(await import("/js/idle-eyes.js")) };
    window.S = await import("/js/store.js");
    window.I.initIsland();
    if (init) window.D.initIdle();
    // Sets runtime state and announces it, as the start-up module does.
    window.put = (name, value) => {
      window.S.state[name] = value;
      window.S.bus.emit(name === "art" ? "art" : name, value);
    };
  }, init);
  const { page } = env;
  const view = () => page.evaluate(() => {
    const q = (s) => document.querySelector("#island " + s);
    return {
      left: q(".slot.left").textContent,
      leftKids: [...q(".slot.left").querySelectorAll(".row > *")].map((e) => e.className),
      center: q(".slot.center").textContent,
      right: [...q(".slot.right").querySelectorAll(".row > *")].map((e) => e.className),
      peek: q(".peek-row").textContent,
      hasCenter: q(".layer.idle").classList.contains("has-center"),
      idleW: window.I.island.idleW,
      w: document.getElementById("island").style.getPropertyValue("--w"),
    };
  });
  return { ...env, view, run: (ms) => page.clock.runFor(ms) };
}

const EVIL_TITLE = '<img src=x onerror="window.__pwned=1">Song';
const EVIL_ARTIST = "<b>Artist</b>";

test("at rest with nothing going on: clock in the centre, green dot, idle size", async () => {
  const t = await mount();
  const v = await t.view();
  assert.equal(v.center, "10:00");
  assert.equal(v.left, "");
  assert.deepEqual(v.right, ["dot"]);
  assert.equal(v.hasCenter, true);
  assert.equal(v.w, "196px");
  assert.ok(v.idleW <= 196, `idle content wants ${v.idleW}`);
  assert.equal(v.peek, "Wednesday, Mar 410:00");
  assert.deepEqual((await t.host.invokes("set_hit_rect")).at(-1).args, {
    x: 254, y: 0, w: 212, h: 32, nx: 254, ny: 0, nw: 212, nh: 32, reach: 0, peek: 45,
  });
});

test("music: art and equaliser, a wide pill, and titles as text", async () => {
  const t = await mount();
  await t.page.evaluate(([title, artist]) => {
    window.S.state.art = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
    window.put("media", { has: true, playing: true, title, artist });
  }, [EVIL_TITLE, EVIL_ARTIST]);
  const v = await t.view();
  assert.deepEqual(v.leftKids, ["art"]);
  assert.deepEqual(v.right, ["eq", "dot"]);
  assert.equal(v.center, "");
  assert.ok(v.idleW >= 300 && v.w === `${v.idleW}px`, `wide pill, got ${v.idleW} / ${v.w}`);
  assert.equal(v.peek, EVIL_TITLE + EVIL_ARTIST);
  const injected = await t.page.evaluate(() => ({
    imgs: [...document.querySelectorAll("#island img")].map((i) => i.parentElement.className),
    bold: document.querySelectorAll("#island .peek-row .artist b").length,
    pwned: window.__pwned ?? null,
  }));
  assert.deepEqual(injected, { imgs: ["art", "art"], bold: 0, pwned: null });

  // App names from the host are text as well.
  await t.page.evaluate(() => {
    window.put("media", { has: false });
    window.S.setSetting("workMode", true);
    window.put("sys", { battery: { has: false }, mic: [], cam: [], app: "<i>Code</i>" });
  });
  assert.equal((await t.view()).left, "<i>Code</i>");
});

test("a meeting shows the meeting app's name as text, and downloads run the sliding bar", async () => {
  const t = await mount();
  await t.page.evaluate(() => {
    window.S.setSetting("meetingMode", true);
    window.put("sys", { battery: { has: false }, mic: ["<u>Chrome</u>", "Zoom"], cam: [] });
  });
  let v = await t.view();
  assert.deepEqual(v.leftKids, ["ic red"]);
  assert.deepEqual(v.right, ["meet", "dot pulse"]);
  assert.equal(await t.page.evaluate(() => document.querySelector("#island .meet").textContent), "Zoom+1");

  await t.page.evaluate(() => {
    window.put("sys", { battery: { has: false }, mic: [], cam: [] });
    window.put("downloads", { items: [{ speed: 1048576 }, { speed: 524288 }] });
  });
  v = await t.view();
  assert.deepEqual(v.right, ["speed tnum", "dot"]);
  const bar = await t.page.evaluate(() => document.querySelector("#island .edge-bar").className);
  assert.equal(bar, "edge-bar on indeterminate");
});

test("a ticking clock re-renders the peek row without measuring it again", async () => {
  const t = await mount();
  await t.page.evaluate(() => {
    window.I.island.peekW = 599; // a marker a new measurement would overwrite
  });
  await t.run(60_000);
  assert.equal((await t.view()).peek, "Wednesday, Mar 410:01");
  assert.equal(await t.page.evaluate(() => window.I.island.peekW), 599);

  await t.page.evaluate(() => window.put("media", { has: true, playing: false, title: "Song", artist: "Artist" }));
  const peekW = await t.page.evaluate(() => window.I.island.peekW);
  assert.ok(peekW >= 300 && peekW < 599, `measured again: ${peekW}`);
  assert.equal(await t.page.evaluate(() => document.querySelector("#island .layer.peek").style.getPropertyValue("--peek-w")), `${peekW}px`);
});

test("after a change of zoom the idle pill and the peek row are measured again", async () => {
  // Text laid out at another zoom takes another width while what it shows stays the same, which
  // alone would never measure it again. Larger text stands in for that here.
  const t = await mount();
  // The measurement once the fonts are in is done before the text grows, so only the zoom's can follow.
  await t.page.evaluate(() => document.fonts.ready);
  const fit = () => t.page.evaluate(() => {
    const q = (s) => document.querySelector("#island " + s);
    return {
      clock: q(".slot.center > .row").offsetWidth, idleW: window.I.island.idleW,
      peek: q(".peek-row").offsetWidth, peekW: window.I.island.peekW,
      reported: document.getElementById("island").style.getPropertyValue("--w"),
    };
  });
  await t.page.addStyleTag({ content: "#island .slot > .row { font-size: 80px } #island .peek-row { font-size: 25px }" });
  const stale = await fit();
  assert.ok(stale.clock > stale.idleW && stale.peek > stale.peekW, `the text outgrew its widths: ${JSON.stringify(stale)}`);

  await t.page.evaluate(() => window.dispatchEvent(new Event("zarvel-zoom")));
  const fresh = await fit();
  assert.ok(fresh.idleW > fresh.clock && fresh.peekW >= fresh.peek, `measured again: ${JSON.stringify(fresh)}`);
  assert.equal(fresh.reported, `${fresh.idleW}px`);
  const hit = (await t.host.invokes("set_hit_rect")).at(-1).args;
  assert.ok(hit.w >= fresh.idleW, `the reported rectangle holds the wider pill: ${JSON.stringify(hit)}`);
});

test("system samples that change nothing it shows leave the island's elements untouched", async () => {
  // A write of an equal value still costs the page a style pass and a frame.
  const t = await mount();
  await t.page.evaluate(() => {
    window.touched = [];
    new MutationObserver((records) => {
      for (const r of records) window.touched.push(`${r.type} ${r.target.className || r.target.parentElement?.className}`);
    }).observe(document.getElementById("island"), { subtree: true, childList: true, attributes: true, characterData: true });
  });
  const sample = (i, extra) => ({ cpu: 10 + i, mem: 40 + i, net_rx: 1000 * i, net_tx: 500, idle: i, mic: [], cam: [],
    battery: { has: false }, app: "Terminal", fullscreen: false, ...extra });
  for (let i = 0; i < 5; i++) {
    await t.page.evaluate((s) => window.put("sys", s), sample(i));
    await t.run(1000);
  }
  assert.deepEqual(await t.page.evaluate(() => window.touched), []);

  await t.page.evaluate((s) => window.put("sys", s), sample(6, { mic: ["Zoom"] }));
  assert.deepEqual((await t.view()).right, ["dot pulse"]);
  assert.ok((await t.page.evaluate(() => window.touched.length)) > 0);
});

test("the clock-on-minute flash lasts 4 s after each minute change", async () => {
  const t = await mount();
  await t.page.evaluate(() => window.S.setSetting("clockOnMinute", true));
  assert.equal((await t.view()).center, "");
  await t.run(60_000);
  assert.equal((await t.view()).center, "10:01");
  await t.run(4_000);
  assert.equal((await t.view()).center, "");
});

test("the mascot switched on later glances after 3.2 s and blinks after 5.5 s", async () => {
  const t = await mount();
  await t.run(1_700); // its timers count from the switch, not from the page's start
  await t.page.evaluate(() => {
    Math.random = () => 0.1;
    window.S.setSetting("mascot", true);
    // A blink ends on its animation, in real time: every class the eyes wear is recorded.
    const eyes = document.querySelector("#island .slot.center .eyes");
    window.__worn = [eyes.className];
    new MutationObserver(() => window.__worn.push(eyes.className)).observe(eyes, { attributes: true });
  });
  const worn = () => t.page.evaluate(() => [...new Set(window.__worn)]);
  await t.run(3_199);
  assert.deepEqual(await worn(), ["eyes"]);
  await t.run(1);
  assert.deepEqual(await worn(), ["eyes", "eyes look-l"]);
  await t.run(2_300);
  assert.ok((await worn()).includes("eyes look-l blink"));
});

test("the hourly eyes: played at the hour in idle, late when the panel was open, dropped after 10 minutes", async () => {
  const t = await mount({ init: false });
  const check = (h, m) => t.page.evaluate(([h, m]) => window.D.hourlyCheck(new Date(2026, 2, 4, h, m)), [h, m]);
  const eyes = () => t.page.evaluate(() => document.querySelectorAll("#island .hour-eyes").length);

  assert.equal(await check(10, 59), false, "the first call only records the hour");
  assert.equal(await check(11, 0), true);
  assert.equal(await eyes(), 1);
  assert.equal(await t.page.evaluate(() => window.D.playHourlyBlink()), false, "one blink at a time");
  await t.run(3800);
  assert.equal(await eyes(), 0);
  assert.equal(await check(11, 0), false, "once per hour");

  await t.page.evaluate(() => window.I.expand());
  assert.equal(await check(12, 0), false);
  await t.page.evaluate(() => window.I.collapse(true));
  assert.equal(await check(12, 5), true, "played when the pill is back at rest");
  await t.run(3800);

  await t.page.evaluate(() => window.I.expand());
  assert.equal(await check(13, 0), false);
  await t.page.evaluate(() => window.I.collapse(true));
  assert.equal(await check(13, 11), false, "too late");
  assert.equal(await check(13, 12), false);

  await t.page.evaluate(() => window.S.setFeature("hourlyBlink", false));
  assert.equal(await check(14, 0), false);
});

test("night dimming follows the night hours", async () => {
  const t = await mount({ init: false });
  const night = (h, m) => t.page.evaluate(([h, m]) => {
    window.D.applyNight(new Date(2026, 2, 4, h, m));
    return document.getElementById("island").classList.contains("night");
  }, [h, m]);
  assert.deepEqual([await night(21, 0), await night(5, 59), await night(6, 0), await night(20, 59)], [true, true, false, false]);
  await t.page.evaluate(() => window.S.setSetting("nightMode", false));
  assert.equal(await night(23, 0), false);
});
