// Start-up of the page: the order of the host switches and app_ready, the replay of cached state
// after app_ready, the tray and the hotkeys, the right-click menu, the greeting and the theme.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, cards, cardKeys, current, storeState, islandState, setSettings, run, transitionsDone, openZoomed, rowsDrawn } from "./main.helpers.mjs";

const fx = frontend();

const SWITCHES = ["set_app_hotkeys", "set_always_on_top", "clip_images", "app_ready"];

test("start-up sends the three switches, then app_ready as the very last invoke", async () => {
  const { page, host, errors } = await openMain(fx);
  const all = await host.invokes();
  const seen = all.filter((i) => SWITCHES.includes(i.cmd)).map((i) => [i.cmd, i.args]);
  assert.deepEqual(seen, [
    ["set_app_hotkeys", { on: false }],
    ["set_always_on_top", { on: true }],
    ["clip_images", { on: true }],
    ["app_ready", {}],
  ]);
  assert.equal(all.at(-1).cmd, "app_ready");
  assert.equal(await page.title(), "zarvel notch");
  assert.deepEqual(errors, []);
});

test("switches follow their settings: each only on a change of its own input", async () => {
  const { page, host } = await openMain(fx, {
    storage: { "zarvel.settings": JSON.stringify({ alwaysOnTop: false, appHotkeys: true, features: { clipImages: false } }) },
  });
  const args = async (cmd) => (await host.invokes(cmd)).map((i) => i.args.on);
  assert.deepEqual(await args("set_always_on_top"), [false]);
  assert.deepEqual(await args("set_app_hotkeys"), [true]);
  assert.deepEqual(await args("clip_images"), [false]);

  await setSettings(page, { accent: "green", appHotkeys: false });
  await setSettings(page, { alwaysOnTop: true });
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("clipImages", true));
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("clip", false));
  assert.deepEqual(await args("set_always_on_top"), [false, true]);
  assert.deepEqual(await args("set_app_hotkeys"), [true, false]);
  assert.deepEqual(await args("clip_images"), [false, true, false]);
});

const replay = {
  env: { admin: false },
  media: { has: true, playing: true, title: "Song", artist: "Band", key: "k1", pos_ms: 0, dur_ms: 1000 },
  volume: { available: true, level: 0.3, muted: false, has_mic: true, mic_muted: true },
  brightness: { supported: true, value: 40 },
  bt: { devices: ["Headphones"] },
  downloads: { items: [] },
  "notif-status": { available: true, reason: "" },
  sys: { battery: { has: true, charging: true, plugged: true, percent: 15 }, mic: [], cam: [], fullscreen: false },
};

test("the replay of cached state after app_ready fills the state and raises no card", async () => {
  const { page, host } = await openMain(fx);
  for (const [name, payload] of Object.entries(replay)) await host.emit(name, payload);
  await run(page, 3000);
  assert.deepEqual(await cards(page), []);
  assert.equal((await storeState(page, "media")).title, "Song");
  assert.equal((await storeState(page, "volume")).level, 0.3);
  assert.deepEqual((await storeState(page, "bt")).devices, ["Headphones"]);
  assert.equal((await storeState(page, "notifStatus")).available, true);
  assert.equal((await storeState(page, "sys")).battery.percent, 15);
});

test("the card that does come with a first payload: Caps Lock; running as root raises none", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("env", { admin: true });
  await run(page, 3000);
  assert.deepEqual(await cardKeys(page), []);
  await host.emit("capslock", true);
  const all = await cards(page);
  assert.deepEqual(all.map((c) => c.key), ["osd-caps"]);
  assert.equal(all[0].title, "Caps Lock on");
  assert.equal(all[0].right, "ON");
});

test("a low battery is warned about with the second sample, not the replayed first", async () => {
  const { page, host } = await openMain(fx);
  const sample = { battery: { has: true, charging: false, plugged: false, percent: 18 }, mic: [], cam: [] };
  await host.emit("sys", sample);
  assert.deepEqual(await cardKeys(page), []);
  await host.emit("sys", sample);
  const [card] = await cards(page);
  assert.equal(card.key, "low-batt");
  assert.equal(card.right, "18%");
});

async function panelOn(page) {
  return page.evaluate(() => document.querySelector("#island .panel.on")?.className ?? null);
}

test("tray items: open and settings open pinned, pause flips, any other item ends a pause", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("tray", "settings");
  let isl = await islandState(page);
  assert.equal(isl.mode, "expanded");
  assert.ok(isl.pinned && isl.soft);
  assert.match(await panelOn(page), /panel-settings/);

  await host.emit("tray", "pause");
  assert.equal(await storeState(page, "paused"), true);
  assert.equal((await islandState(page)).mode, "idle");
  await host.emit("tray", "pause");
  assert.equal(await storeState(page, "paused"), false);

  await host.emit("tray", "pause");
  await host.emit("tray", "open");
  isl = await islandState(page);
  assert.equal(await storeState(page, "paused"), false);
  assert.equal(isl.mode, "expanded");
  assert.ok(isl.pinned);
});

test("tray updates opens the settings on the updates group", async () => {
  const { page, host } = await openMain(fx);
  await page.evaluate(async () => {
    const { bus } = await import("/js/store.js");
    window.__focus = [];
    bus.on("settings-focus", (g) => window.__focus.push(g));
  });
  await host.emit("tray", "updates");
  assert.equal((await islandState(page)).mode, "expanded");
  assert.match(await panelOn(page), /panel-settings/);
  assert.deepEqual(await page.evaluate(() => window.__focus), ["updates"]);
});

test("hotkeys: the toggle opens and collapses even a pinned panel; app keys take one digit only", async () => {
  const { page, host } = await openMain(fx);
  await host.emit("hotkey", "toggle");
  assert.equal((await islandState(page)).mode, "expanded");
  await page.evaluate(async () => (await import("/js/island.js")).togglePin(true));
  await host.emit("hotkey", "toggle");
  assert.equal((await islandState(page)).mode, "idle");

  // "app-" with one digit launches the third shortcut and leaves a pause alone.
  await host.emit("tray", "pause");
  await host.emit("hotkey", "app-3");
  assert.equal(await storeState(page, "paused"), true);
  assert.notEqual((await islandState(page)).mode, "expanded");
  assert.deepEqual((await host.invokes("launch_app")).map((i) => i.args.target), [
    "zarvel:calculator",
  ]);
  // Two digits are no app key: it ends the pause and toggles the panel.
  await host.emit("hotkey", "app-12");
  assert.equal(await storeState(page, "paused"), false);
  assert.equal((await islandState(page)).mode, "expanded");
});

test("the panel opened from the keyboard takes the keys, closes on Esc and gives them back once", async () => {
  const { page, host } = await openMain(fx);
  const focus = async () => (await host.invokes("keyboard_focus")).map((i) => i.args.take);
  await host.emit("hotkey", "toggle");
  assert.deepEqual(await focus(), [true]);
  await page.keyboard.press("Escape");
  assert.equal((await islandState(page)).mode, "idle");
  assert.deepEqual(await focus(), [true, false]);

  // Opened by the pointer: no focus asked, none given back; Esc still closes it.
  await page.evaluate(async () => (await import("/js/island.js")).expand());
  await page.keyboard.press("Escape");
  assert.equal((await islandState(page)).mode, "idle");
  assert.deepEqual(await focus(), [true, false]);

  // An open popup takes Esc first; the toggle closes the panel and gives the keys back.
  await host.emit("hotkey", "toggle");
  await page.evaluate(async () => {
    const { popup } = await import("/js/popup.js");
    popup(document.querySelector("#island"), () => {});
  });
  await page.keyboard.press("Escape");
  assert.equal((await islandState(page)).mode, "expanded");
  await host.emit("hotkey", "toggle");
  assert.deepEqual(await focus(), [true, false, true, false]);
});

test("a press into a text field without the keys takes them, once, and the panel's close gives them back", async () => {
  const { page, host } = await openMain(fx);
  const focus = async () => (await host.invokes("keyboard_focus")).map((i) => i.args.take);
  const press = (selector) => page.evaluate((sel) => {
    document.querySelector(sel).dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
  }, selector);
  await page.evaluate(async () => (await import("/js/island.js")).expand("notes"));
  // The window manager gave the keys with the click: nothing to ask.
  await press("#island .notes-editor");
  assert.deepEqual(await focus(), []);

  // Over a full-screen window no click gives them: only a text field asks, once.
  await page.evaluate(() => { document.hasFocus = () => false; });
  await press("#island button.tab");
  assert.deepEqual(await focus(), []);
  await press("#island .notes-editor");
  await press("#island .notes-editor");
  assert.deepEqual(await focus(), [true]);
  await page.keyboard.press("Escape");
  assert.equal((await islandState(page)).mode, "idle");
  assert.deepEqual(await focus(), [true, false]);
});

test("the toggle hotkey clears a sticky card before it opens the panel", async () => {
  const { page, host } = await openMain(fx);
  await page.evaluate(async () => {
    const { bus } = await import("/js/store.js");
    bus.emit("timer-done", { kind: "countdown", total: 300000 });
  });
  assert.deepEqual(await current(page), { key: "alarm", title: "Timer done ⏰", sub: "05:00 is up · click to dismiss", sticky: true });
  await host.emit("hotkey", "toggle");
  assert.equal(await current(page), null);
  assert.equal((await islandState(page)).mode, "expanded");
});

async function menu(page) {
  return page.evaluate(() => {
    const ctx = document.getElementById("ctx");
    return {
      on: ctx.classList.contains("on"),
      rows: [...ctx.children].map((el) => (el.tagName === "HR" ? "—" : el.textContent)),
      left: ctx.style.left,
      top: ctx.style.top,
    };
  });
}

// Whether the last hit rectangle sent to the host covers the menu's box as it is now.
async function menuCovered(page, host) {
  const box = await page.evaluate(() => document.getElementById("ctx").getBoundingClientRect().toJSON());
  const hit = (await host.invokes("set_hit_rect")).at(-1).args;
  return { ok: hit.x <= box.left && hit.x + hit.w >= Math.floor(box.right) && hit.h >= Math.floor(box.bottom), hit, box };
}

test("right-click menu: rows by feature, placed under the pill, holds the island and closes on a press outside", async () => {
  const { page, host } = await openMain(fx);
  await page.mouse.click(360, 16, { button: "right" });
  const m = await menu(page);
  assert.ok(m.on);
  // Without a tray icon a pause could not be resumed: it is not offered.
  assert.deepEqual(m.rows, [
    "Open panel", "Quick Launch", "Quick note", "Shelf", "Features (Misc)", "Settings", "Check for updates",
    "—", "Reload view", "Quit",
  ]);
  assert.equal(m.left, "250px"); // centre 360 - 110
  assert.equal(m.top, "40px"); // body bottom 32 + 8
  assert.equal((await islandState(page)).lock, 1);
  // Once the menu has grown to its full size, the clickable rectangle covers all of it.
  await transitionsDone(page);
  const c = await menuCovered(page, host);
  assert.ok(c.ok, JSON.stringify(c));

  await page.mouse.click(600, 300);
  assert.equal((await menu(page)).on, false);
  assert.equal((await islandState(page)).lock, 0);
});

test("right-click menu opens whole inside the window where the room under the pill is short; only a lower window scrolls it", async () => {
  const every = { storage: { "zarvel.settings": JSON.stringify({ features: { calc: true, reminders: true } }) } };
  const cases = [
    // what, page options, tab to open first (none: the resting pill), rows, whether the menu scrolls
    ["every row under the resting pill", every, null, 13, false],
    ["the open panel", {}, "notes", 11, false],
    ["a window lower than the menu", { ...every, viewport: { width: 720, height: 300 } }, null, 13, true],
  ];
  for (const [what, opts, tab, count, scrolls] of cases) {
    const { page, host, context } = await openMain(fx, opts);
    await host.emit("env", { admin: false, tray: true });
    if (tab) {
      await page.evaluate(async (t) => (await import("/js/island.js")).expand(t), tab);
      await transitionsDone(page);
    }
    await page.mouse.click(360, tab ? 200 : 16, { button: "right" });
    // With the tray icon shown, a pause can be resumed there: it is offered.
    const rows = (await menu(page)).rows;
    assert.deepEqual([rows.length, ...rows.slice(-4)], [count, "—", "Pause notch (resume from tray)", "Reload view", "Quit"], what);
    await transitionsDone(page);
    const fit = await page.evaluate(() => {
      const ctx = document.getElementById("ctx");
      const box = ctx.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, height: innerHeight, scrolls: ctx.scrollHeight > ctx.clientHeight };
    });
    assert.ok(fit.top >= 8 && fit.bottom <= fit.height - 8 && fit.scrolls === scrolls, `${what}: ${JSON.stringify(fit)}`);
    // The last row is in view, at once or once the menu is scrolled, and it works from there.
    await page.mouse.move(360, fit.top + 40);
    await page.mouse.wheel(0, 600);
    await page.waitForFunction(() => {
      const ctx = document.getElementById("ctx");
      const quit = [...ctx.querySelectorAll("button")].at(-1).getBoundingClientRect();
      return quit.bottom <= ctx.getBoundingClientRect().bottom + 0.5;
    });
    const quit = await page.evaluate(() => [...document.querySelectorAll("#ctx button")].at(-1).getBoundingClientRect().toJSON());
    await page.mouse.click(quit.x + quit.width / 2, quit.y + quit.height / 2);
    assert.equal((await host.invokes("quit_app")).length, 1, what);
    await context.close();
  }
});

test("right-click menu: the hit rectangle covers it whole after a change of zoom that cancels its growth or lands while it is open", async () => {
  const { page, host } = await openMain(fx);
  // The host's user style while a zoom goes in: it cancels running transitions.
  await page.addStyleTag({ content: "html.zarvel-zoom-change * { transition: none !important; }" });
  const growing = await page.evaluate(async () => {
    const ctx = document.getElementById("ctx");
    window.__cancelled = false;
    // Heard after the menu's own listener, added at start-up.
    ctx.addEventListener("transitioncancel", (e) => {
      if (e.propertyName === "transform") window.__cancelled = true;
    });
    (await import("/js/store.js")).bus.emit("context-menu");
    const growing = ctx.getAnimations().some((a) => a.transitionProperty === "transform" && a.playState === "running");
    document.documentElement.classList.add("zarvel-zoom-change");
    return growing;
  });
  assert.ok(growing, "the menu was still growing when the zoom cut in");
  await page.waitForFunction(() => window.__cancelled);
  let c = await menuCovered(page, host);
  assert.ok(c.ok, `after the cancelled growth: ${JSON.stringify(c)}`);

  // A zoom that lands while the menu is open may leave it another size, with no transition to tell.
  await page.evaluate(() => {
    document.documentElement.classList.remove("zarvel-zoom-change");
    document.getElementById("ctx").style.paddingBottom = "80px";
    window.dispatchEvent(new Event("zarvel-zoom"));
  });
  c = await menuCovered(page, host);
  assert.ok(c.ok, `after the zoom landed: ${JSON.stringify(c)}`);
});

test("right-click menu closes 350 ms after the pointer leaves, unless it came back", async () => {
  const { page, host } = await openMain(fx);
  await page.mouse.click(360, 16, { button: "right" });
  await host.emit("hover", false);
  await run(page, 200);
  await host.emit("hover", true);
  await run(page, 300);
  assert.equal((await menu(page)).on, true);
  await host.emit("hover", false);
  await run(page, 340);
  assert.equal((await menu(page)).on, true);
  await run(page, 20);
  assert.equal((await menu(page)).on, false);
  assert.equal((await islandState(page)).lock, 0);
});

test("a menu row closes the menu and runs its action; Quit sends quit_app", async () => {
  const { page, host } = await openMain(fx);
  await page.mouse.click(360, 16, { button: "right" });
  await page.evaluate(() => [...document.querySelectorAll("#ctx button")].find((b) => b.textContent === "Quick note").click());
  assert.equal((await menu(page)).on, false);
  assert.equal((await islandState(page)).mode, "expanded");
  assert.match(await panelOn(page), /panel-notes/);

  await page.evaluate(async () => (await import("/js/island.js")).collapse(true));
  await page.mouse.click(360, 16, { button: "right" });
  await page.evaluate(() => [...document.querySelectorAll("#ctx button")].find((b) => b.textContent === "Quit").click());
  assert.equal((await host.invokes("quit_app")).length, 1);
});

// WebKit paints a box over the device rows its edges round to, and none where both round to the
// same row; Chromium keeps a row for any box thinner than one. So the separator's box must round
// to a row of its own, and be drawn there.
test("the menu's separator is one drawn device row at every page zoom, wherever the menu lands", async () => {
  for (const zoom of [1, 1.25, 1.5, 2]) {
    const { page, context } = await openZoomed(fx, zoom);
    const pill = await page.evaluate(() => document.querySelector("#island .body").getBoundingClientRect().toJSON());
    await page.mouse.click(pill.x + pill.width / 2, pill.y + pill.height / 2, { button: "right" });
    await transitionsDone(page);
    // One px lower each time: at 1.25 the separator starts on each quarter of a device row.
    for (const lower of [0, 1, 2, 3]) {
      const where = `zoom ${zoom}, menu ${lower} px lower`;
      const hr = await page.evaluate((step) => {
        const ctx = document.getElementById("ctx");
        ctx.style.top = parseFloat(ctx.style.top) + step + "px";
        const r = ctx.querySelector("hr").getBoundingClientRect();
        // Chromium's zoom places the menu further right than WebKit's: only what is in the window.
        return { top: r.top, bottom: r.bottom, left: Math.ceil(r.left), right: Math.floor(Math.min(r.right, innerWidth)) };
      }, lower && 1);
      const row = Math.round(hr.top);
      const rows = Math.round(hr.bottom) - row;
      assert.equal(rows, 1, `${where}: the separator's box, y ${hr.top} to ${hr.bottom}, rounds to ${rows} device rows`);
      assert.deepEqual(await rowsDrawn(page, { ...hr, row }), [row], `${where}: the rows drawn apart from the menu's background`);
    }
    await context.close();
  }
});

test("the greeting shows 450 ms after the first load only, and not again after a reload", async () => {
  const { page } = await openMain(fx, {
    greet: true,
    clock: { time: "2026-03-04T18:30:00" },
    storage: { "zarvel.settings": JSON.stringify({ userName: "  Ana  " }) },
  });
  await run(page, 449);
  assert.equal(await current(page), null);
  await run(page, 1);
  const c = await current(page);
  assert.equal(c.key, "greet");
  assert.equal(c.title, "Good evening, Ana");
  assert.equal(c.sub, "Wednesday, March 4");

  await page.reload();
  await run(page, 2000);
  assert.equal(await current(page), null);
});

test("theme: accent, gradient strength and a custom font with its unsafe characters removed", async () => {
  const { page } = await openMain(fx);
  await setSettings(page, { accent: "pink", gradientStrength: "vivid", fontCustom: 'Fira";}<x>\\', font: "custom" });
  const t = await page.evaluate(() => {
    const r = document.documentElement.style;
    const isl = document.getElementById("island");
    return {
      accent: r.getPropertyValue("--accent"),
      ga: isl.style.getPropertyValue("--ga"),
      font: r.getPropertyValue("--font"),
      text: r.getPropertyValue("--font-text"),
      gradient: isl.classList.contains("bg-gradient"),
    };
  });
  assert.equal(t.accent, "#ff375f");
  assert.equal(t.ga, "54%");
  assert.ok(t.gradient);
  assert.match(t.font, /^"Firax", "SF Pro Text"/);
  assert.equal(t.font, t.text);

  await setSettings(page, { accent: "nope", font: "system" });
  const back = await page.evaluate(() => [
    document.documentElement.style.getPropertyValue("--accent"),
    getComputedStyle(document.documentElement).getPropertyValue("--font").trim(),
  ]);
  assert.equal(back[0], "#0a84ff");
  assert.match(back[1], /^"SF Pro Display"/);
});

test("stored theme ids that name no entry of their tables fall back to the defaults; start-up and track cards go on", async () => {
  // Hand-edited or damaged settings: names every plain object answers to.
  const damaged = { gradient: "toString", accent: "constructor", gradientStrength: "valueOf", font: "hasOwnProperty", idleSize: "constructor" };
  const { page, host, errors } = await openMain(fx, { storage: { "zarvel.settings": JSON.stringify(damaged) } });
  assert.deepEqual(errors, []);
  assert.equal((await host.invokes()).at(-1).cmd, "app_ready");
  const theme = await page.evaluate(() => {
    const isl = document.getElementById("island").style;
    const body = document.querySelector("#island .body").style;
    return [
      document.documentElement.style.getPropertyValue("--accent"),
      body.getPropertyValue("--g1"),
      body.getPropertyValue("--g2"),
      isl.getPropertyValue("--ga"),
      getComputedStyle(document.documentElement).getPropertyValue("--font").trim().split(",")[0],
    ];
  });
  assert.deepEqual(theme, ["#0a84ff", "#5e5ce6", "#bf5af2", "38%", '"SF Pro Display"']);
  const hit = (await host.invokes("set_hit_rect")).at(-1).args;
  assert.ok(Object.values(hit).every(Number.isFinite), JSON.stringify(hit));

  const media = (key) => ({ has: true, playing: true, title: "T " + key, artist: "A", key });
  await host.emit("media", media("a"));
  await host.emit("media", media("b"));
  await run(page, 500);
  assert.deepEqual((await cards(page)).map((c) => c.title), ["T b"]);
});

test("pill actions: double click, wheel volume and idle widget", async () => {
  const { page, host } = await openMain(fx);
  const emit = (name, payload) => page.evaluate(async ([n, p]) => (await import("/js/store.js")).bus.emit(n, p), [name, payload]);
  await emit("dbl-action", "playpause");
  assert.deepEqual((await host.invokes("media_cmd")).map((i) => i.args), [{ action: "play_pause" }]);
  await emit("dbl-action", "notes");
  assert.match(await panelOn(page), /panel-notes/);
  await page.evaluate(async () => (await import("/js/island.js")).collapse(true));

  await emit("dbl-action", "pomodoro");
  assert.equal((await current(page)).title, "Pomodoro running");
  await emit("dbl-action", "pomodoro");
  assert.equal((await current(page)).title, "Pomodoro paused");

  await emit("scroll-volume", 0.04); // no volume known yet: from 0
  await host.emit("volume", { available: true, level: 0.98, muted: false, has_mic: false, mic_muted: false });
  await emit("scroll-volume", 0.04);
  await emit("scroll-volume", -0.04);
  const levels = (await host.invokes("volume_set")).map((i) => Math.round(i.args.level * 100) / 100);
  assert.deepEqual(levels, [0.04, 1, 0.94]);

  await emit("set-idle-widget", "date");
  assert.equal(await page.evaluate(async () => (await import("/js/store.js")).settings.idleWidget), "date");
});

test("the whole island runs in a plain browser on the preview's feed: cards, peek, hover expansion, tabs", async () => {
  const { page, errors } = await openMain(fx, { desktop: false });
  await run(page, 200);
  assert.equal((await storeState(page, "media")).title, "Demo Song");
  await run(page, 2400);
  const c = (await cards(page)).find((x) => x.key === "notif-1");
  assert.equal(c.right, "WhatsApp");
  assert.equal(await storeState(page, "unread"), 1);
  await run(page, 6000);
  // The preview's screenshot arrives at 6 s with its card, which has to end before the pointer comes.
  await page.waitForFunction(() => import("/js/panels/clip.js").then((m) => m.default.clips.some((c) => c.type === "image")));
  await run(page, 4000);

  await page.mouse.move(360, 12);
  assert.equal((await islandState(page)).mode, "peek");
  await page.mouse.move(362, 14);
  await run(page, 300);
  assert.equal((await islandState(page)).mode, "expanded");
  const tabs = await page.evaluate(() => document.querySelectorAll("#island .tabs .tab").length);
  assert.equal(tabs, 11);
  assert.deepEqual(errors, []);
});
