// The Music panel on the real page with the fake host and the fake clock: what it shows
// of a track (outside text as text), the estimated position, the commands its controls
// send, and the synced lyrics (current line, a track change during a lookup, a failed
// search and its retry, the feature switch), and the cover's shadow under the column beside it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, transitionsDone, pixels } from "./main.helpers.mjs";

const fx = frontend();
const NOW = Date.parse("2026-03-04T10:00:00");
const MARKUP = '<img src=x onerror="window.__pwned=1">';

const track = (over = {}) => ({
  has: true, title: "Song", artist: "Band", album: "LP", app: "Spotify", playing: false,
  pos_ms: 30000, dur_ms: 200000, updated_ms: NOW, key: "k1", ...over,
});

// No city: the weather service asks nothing, so every http_get here is a lyrics lookup.
async function openMusic(opts = {}) {
  const storage = { "zarvel.settings": JSON.stringify({ city: "" }), ...opts.storage };
  const env = await openMain(fx, { ...opts, storage });
  await env.page.evaluate(async () => (await import("/js/island.js")).expand("media"));
  return env;
}

const view = (page) =>
  page.evaluate(() => {
    const q = (s) => document.querySelector(".panel-media " + s);
    return {
      title: q(".media-title").textContent,
      artist: q(".media-artist").textContent,
      app: q(".media-app").textContent,
      elapsed: q(".media-times span:first-child").textContent,
      remaining: q(".media-times span:last-child").textContent,
      progress: getComputedStyle(q(".media-progress")).visibility,
      empty: q(".media-empty").hidden,
      lyrics: q(".media").classList.contains("lyrics"),
      lyrBtn: !q(".lyr").hidden,
    };
  });

test("a track: names as text, the reported position paused, advancing while playing, stale stamps ignored", async () => {
  const { page, host } = await openMusic();
  await host.emit("media", { has: false });
  assert.equal((await view(page)).empty, false, "nothing playing shows the empty view");

  await host.emit("media", track({ title: MARKUP, artist: MARKUP, album: MARKUP, app: MARKUP }));
  let v = await view(page);
  assert.deepEqual([v.title, v.artist, v.app], [MARKUP, MARKUP, MARKUP + " · " + MARKUP]);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-media img")), null);
  assert.deepEqual([v.elapsed, v.remaining, v.empty], ["0:30", "-2:50", true]);

  const cases = [
    // [state, elapsed after the next tick]
    [{ playing: true, updated_ms: NOW - 5000 }, "0:35"],
    [{ playing: true, updated_ms: NOW + 60000 }, "0:30"],
    [{ playing: true, updated_ms: NOW - 7 * 3600 * 1000 }, "0:30"],
    [{ playing: true, updated_ms: NOW - 500000 }, "3:20"],
    [{ title: "" }, "0:30"],
  ];
  for (const [over, elapsed] of cases) {
    await host.emit("media", track(over));
    v = await view(page);
    assert.equal(v.elapsed, elapsed, JSON.stringify(over));
  }
  assert.equal(v.title, "Unknown");

  await host.emit("media", track({ dur_ms: 900 }));
  assert.equal((await view(page)).progress, "hidden", "a track under a second hides the progress, keeping its space");
});

test("controls: transport, seek on release, volume throttled to one call per 60 ms", async () => {
  const { page, host } = await openMusic();
  await host.emit("media", track({ playing: true }));
  await host.emit("volume", { available: true, level: 0.3, muted: false, has_mic: false, mic_muted: false });
  await host.clearInvokes();
  for (const title of ["Previous", "Play / pause", "Next", "Mute"]) {
    await page.click(`.panel-media button[title="${title}"]`);
  }
  await page.evaluate(() => {
    const seek = document.querySelector(".panel-media .seek");
    seek.value = 500;
    seek.dispatchEvent(new Event("input"));
    seek.dispatchEvent(new Event("change"));
  });
  const sent = (await host.invokes()).filter((i) => i.cmd !== "set_hit_rect").map((i) => [i.cmd, i.args]);
  assert.deepEqual(sent, [
    ["media_cmd", { action: "prev" }],
    ["media_cmd", { action: "play_pause" }],
    ["media_cmd", { action: "next" }],
    ["volume_mute", {}],
    ["media_cmd", { action: "seek", value: 100000 }],
  ]);

  // The volume slider shows the level (0 while muted) and throttles its writes.
  assert.equal(await page.$eval(".panel-media .vol", (el) => el.value), "30");
  await host.emit("volume", { available: true, level: 0.8, muted: true, has_mic: false, mic_muted: false });
  assert.equal(await page.$eval(".panel-media .vol", (el) => el.value), "0");
  await host.clearInvokes();
  await run(page, 1000);
  const drag = (v) =>
    page.evaluate((x) => {
      const vol = document.querySelector(".panel-media .vol");
      vol.value = x;
      vol.dispatchEvent(new Event("input"));
    }, v);
  await drag(10);
  await drag(20);
  await drag(30);
  await run(page, 30);
  await drag(40);
  assert.deepEqual((await host.invokes("volume_set")).map((i) => i.args.level), [0.1]);
  await run(page, 60);
  assert.deepEqual((await host.invokes("volume_set")).map((i) => i.args.level), [0.1, 0.4]);
  await host.emit("volume", { available: false, level: 0.5, muted: false, has_mic: false, mic_muted: false });
  assert.equal(await page.$eval(".panel-media .vol", (el) => el.disabled), true);
});

const LRC = "[00:10.00]First <b>line</b>\n[00:20.00]\n[00:30.00]Third";

test("synced lyrics: lines as text, the current line a little early, a click seeks to it", async () => {
  const { page, host } = await openMusic({
    storage: { "zarvel.showLyrics": "true" },
    handlers: { http_get: async () => JSON.stringify({ syncedLyrics: LRC, plainLyrics: "x" }) },
  });
  await host.emit("media", track({ pos_ms: 19740 }));
  await page.waitForFunction(() => document.querySelectorAll(".panel-media .ly-line").length === 3);
  const lines = () =>
    page.$$eval(".panel-media .ly-line", (els) => els.map((e) => (e.classList.contains("cur") ? "*" : "") + e.textContent));
  assert.deepEqual(await lines(), ["*First <b>line</b>", "♪", "Third"]);
  assert.equal((await view(page)).lyrics, true);

  await host.emit("media", track({ pos_ms: 19750 }));
  assert.deepEqual(await lines(), ["First <b>line</b>", "*♪", "Third"]);
  assert.equal((await host.invokes("http_get")).length, 1, "the same track is not looked up again");

  await host.clearInvokes();
  await page.click(".panel-media .ly-line:nth-child(3)");
  assert.deepEqual((await host.invokes("media_cmd")).map((i) => i.args), [{ action: "seek", value: 30000 }]);
});

test("a line reached while another panel is current is scrolled to when the music panel shows again", async () => {
  const long = Array.from({ length: 40 }, (_, i) => `[00:${String(10 + i).padStart(2, "0")}.00]Line ${i}`).join("\n");
  const { page, host } = await openMusic({
    storage: { "zarvel.showLyrics": "true" },
    handlers: { http_get: async () => JSON.stringify({ syncedLyrics: long, plainLyrics: "x" }) },
  });
  await host.emit("media", track({ pos_ms: 10000 }));
  await page.waitForFunction(() => document.querySelectorAll(".panel-media .ly-line").length === 40);
  const open = (id) => page.evaluate(async (tab) => (await import("/js/panels/index.js")).openTab(tab), id);
  await open("notes");
  await transitionsDone(page);
  await host.emit("media", track({ pos_ms: 40000 }));
  await open("media");
  const { shift, want } = await page.evaluate(() => {
    const box = document.querySelector(".panel-media .lyrics-box");
    const line = document.querySelector(".panel-media .ly-line.cur");
    return {
      shift: document.querySelector(".panel-media .lyrics-inner").style.transform,
      want: Math.max(0, line.offsetTop - 0.4 * box.clientHeight + line.offsetHeight / 2),
    };
  });
  assert.ok(want > 0);
  assert.equal(shift, `translateY(${-want}px)`);
});

test("a lookup that ends after the track changed is dropped; the old answer stays cached", async () => {
  const { page, host } = await openMusic({
    storage: { "zarvel.showLyrics": "true" },
    rules: { http_get: [{ never: true }, { reply: JSON.stringify({ plainLyrics: "new words" }) }] },
  });
  await host.emit("media", track({ title: "Old" }));
  await host.emit("media", track({ title: "New", key: "k2" }));
  const shown = () => page.$eval(".panel-media .lyrics-inner", (el) => el.textContent);
  await page.waitForFunction(() => document.querySelector(".panel-media .ly-plain")?.textContent === "new words");
  await host.settle("http_get", { reply: JSON.stringify({ plainLyrics: "old words" }) });
  const cached = await page.evaluate(async () => {
    const { getLyrics } = await import("/js/services/lyrics.js");
    return (await getLyrics({ title: "Old", artist: "Band" })).plain;
  });
  assert.equal(cached, "old words");
  assert.equal(await shown(), "new words");
});

test("a failed search shows the service unreachable, from the cache within 30 s, looked up again after", async () => {
  const { page, host } = await openMusic({
    storage: { "zarvel.showLyrics": "true" },
    handlers: { http_get: async ({ url }) => Promise.reject(url.includes("/search") ? "offline" : "x: status code 404") },
  });
  const msg = () => page.$eval(".panel-media .lyrics-inner", (el) => el.textContent);
  await host.emit("media", track());
  await page.waitForFunction(() => document.querySelector(".panel-media .ly-msg")?.textContent.startsWith("Couldn't"));
  assert.equal(await msg(), "Couldn't reach lrclib.net");
  const asked = async () => (await host.invokes("http_get")).length;
  assert.equal(await asked(), 3);

  await host.emit("media", track({ title: "Other" }));
  await host.emit("media", track());
  await page.waitForFunction(() => document.querySelector(".panel-media .ly-msg")?.textContent.startsWith("Couldn't"));
  const afterOther = await asked();
  await run(page, 30000);
  await host.emit("media", track({ title: "Other" }));
  await host.emit("media", track());
  await page.waitForFunction((n) => window.__fakeHost.invokes().filter((i) => i.cmd === "http_get").length >= n + 3, afterOther);
});

test("the lyrics feature off hides the button and brings the artwork back; showLyrics keeps its value", async () => {
  const { page, host } = await openMusic({
    storage: { "zarvel.showLyrics": "true" },
    handlers: { http_get: async () => JSON.stringify({ plainLyrics: "words" }) },
  });
  await host.emit("media", track());
  assert.equal((await view(page)).lyrics, true);
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("lyrics", false));
  const v = await view(page);
  assert.deepEqual([v.lyrics, v.lyrBtn], [false, false]);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.showLyrics")), "true");

  await page.evaluate(async () => (await import("/js/store.js")).setFeature("lyrics", true));
  await page.click(".panel-media .lyr");
  assert.equal((await view(page)).lyrics, false);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.showLyrics")), "false");
});

test("the 41st distinct track pushes the oldest cached lookup out", async () => {
  const { page } = await openMusic({ handlers: { http_get: async () => JSON.stringify({ plainLyrics: "w" }) } });
  const asked = await page.evaluate(async () => {
    const { getLyrics } = await import("/js/services/lyrics.js");
    for (let i = 0; i <= 40; i++) await getLyrics({ title: "T" + i, artist: "A" });
    const count = () => window.__fakeHost.invokes().filter((x) => x.cmd === "http_get").length;
    const before = count();
    await getLyrics({ title: "T1", artist: "A" });
    const kept = count() - before;
    await getLyrics({ title: "T0", artist: "A" });
    return [kept, count() - before];
  });
  assert.deepEqual(asked, [0, 1]);
});

test("the open panel's timers leave the page untouched while what it shows stays the same", async () => {
  const { page, host } = await openMusic();
  await host.emit("media", track());
  await run(page, 1000);
  // The panel's layer marks the end of its opening motion once, in real time.
  await page.waitForSelector("#island .layer.expanded.settled");
  await page.evaluate(() => {
    window.__writes = [];
    new MutationObserver((records) => {
      for (const r of records) window.__writes.push(`${r.type} ${r.attributeName || ""} in ${r.target.className || r.target.parentNode?.className}`);
    }).observe(document.querySelector("#island .layer.expanded"), {
      subtree: true, childList: true, attributes: true, characterData: true,
    });
  });
  // Twelve ticks of the panel and three of its header with a paused track:
  // every write would be a frame laid out, painted and composited for nothing.
  await run(page, 3000);
  assert.deepEqual(await page.evaluate(() => window.__writes), []);

  await host.emit("media", track({ playing: true, updated_ms: NOW + 1000 }));
  await page.evaluate(() => { window.__writes = []; });
  await run(page, 2000);
  const times = (await page.evaluate(() => window.__writes)).filter((w) => w.endsWith("in media-times"));
  // Each of the two times once a second: 0:31, 0:32 and -2:49, -2:48.
  assert.equal(times.length, 4, times.join(", "));
});

// The brightest pixel of a part of the page as painted, as "rgb(r, g, b)".
async function brightest(page, clip) {
  const { width, height, rgb } = await pixels(page, clip);
  const sum = ([r, g, b]) => r + g + b;
  let best = [0, 0, 0];
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) if (sum(rgb(x, y)) > sum(best)) best = rgb(x, y);
  return `rgb(${best.join(", ")})`;
}

// The cover's shadow falls on the panel beside it, under the column of title, seek bar and
// controls: where the shadow is deepest, the first 8 px of the column, each keeps the colour it
// is drawn in.
test("the cover's shadow stays under the column beside it", async () => {
  const { page, host } = await openMusic();
  const cover = await page.evaluate(() => {
    const c = document.createElement("canvas");
    [c.width, c.height] = [300, 300];
    const g = c.getContext("2d");
    g.fillStyle = "#14dee6";
    g.fillRect(0, 0, 300, 300);
    return c.toDataURL("image/png");
  });
  await host.emit("media", track({ playing: true, title: "Wave" }));
  await host.emit("media-art", { key: "k1", url: cover });
  await page.waitForFunction(() => document.querySelector(".panel-media .media-art.has-art > img")?.complete);
  await page.waitForFunction(async () => (await import("/js/store.js")).state.artColors);
  await transitionsDone(page);

  const parts = await page.evaluate(() => {
    const q = (s) => document.querySelector(".panel-media " + s);
    const x = q(".media-info").getBoundingClientRect().left;
    const strip = (el) => {
      const r = el.getBoundingClientRect();
      const left = Math.max(x, r.left);
      return { x: left, y: r.top, width: x + 8 - left, height: r.height };
    };
    // A colour as the page writes it ("#14dee6", a custom property) in its computed form.
    const rgb = (value) => {
      const probe = document.body.appendChild(document.createElement("i"));
      probe.style.color = value;
      const computed = getComputedStyle(probe).color;
      probe.remove();
      return computed;
    };
    const prev = q('button[title="Previous"]');
    return [
      ["seek bar", strip(q(".seek")), rgb(getComputedStyle(q(".seek")).getPropertyValue("--fill"))],
      ["title", strip(q(".media-title")), getComputedStyle(q(".media-title")).color],
      ["Previous", strip(prev.querySelector("svg")), getComputedStyle(prev).color],
    ];
  });
  const seen = {};
  for (const [name, clip] of parts) seen[name] = await brightest(page, clip);
  assert.deepEqual(seen, Object.fromEntries(parts.map(([name, , drawn]) => [name, drawn])));
});
