// What a card that comes and goes leaves behind. The web process keeps, for good, a share of each
// restyle of the elements under the pill and of each transition that the page's script took hold
// of, and of each picture given to an element as its CSS background; with a notification every few
// seconds that grew it by hundreds of MiB an hour. So a card restyles only the pill and its own
// few boxes drawn from its geometry, the page's script is handed none of the pill's transitions
// while the card comes and while it goes, and every picture the page draws is an image element.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();

const NOTIF = { id: 7, app: "Chat", title: "Anna", body: "See you" };

test("a card's size and corners reach the boxes drawn from them and no element below them", async () => {
  const { page, host, errors } = await openMain(fx);
  await host.emit("notif", NOTIF);
  await run(page, 50);
  await transitionsDone(page);
  const seen = await page.evaluate(() => {
    const island = document.getElementById("island");
    const own = getComputedStyle(island);
    const following = (name) =>
      [...island.querySelectorAll("*")]
        .filter((el) => getComputedStyle(el).getPropertyValue(name) === own.getPropertyValue(name))
        .map((el) => el.className);
    const style = (sel) => getComputedStyle(document.querySelector("#island " + sel));
    return {
      "--w": following("--w"),
      "--r": following("--r"),
      island: ["--w", "--r", "--sh"].map((k) => own.getPropertyValue(k)),
      drawn: [style(".layer.activity").width, style(".body").borderBottomLeftRadius, style(".glow").borderBottomRightRadius,
        style(".shoulder.l").width],
    };
  });
  assert.deepEqual(seen, {
    "--w": [],
    "--r": ["aurora", "glow", "shoulder l", "shoulder r", "body"],
    island: ["420px", "24px", "12px"],
    drawn: ["420px", "24px", "24px", "12px"],
  });
  assert.deepEqual(errors, []);
});

test("while a card comes and goes the page's script is handed no transition", async () => {
  const { page, host, errors } = await openMain(fx);
  await page.evaluate(() => {
    window.__transitions = [];
    window.__asked = 0;
    window.__ask = Element.prototype.getAnimations;
    for (const proto of [Document.prototype, Element.prototype]) {
      const ask = proto.getAnimations;
      proto.getAnimations = function (...args) {
        const list = ask.apply(this, args);
        window.__asked++;
        for (const a of list) if (a instanceof CSSTransition) window.__transitions.push(a.transitionProperty);
        return list;
      };
    }
  });
  // Transitions run on real time, the page's timers on the fake clock: each step waits for the
  // pill's transitions to end before the clock moves on.
  const settled = () =>
    page.waitForFunction(() =>
      window.__ask.call(document.getElementById("island"), { subtree: true }).every((a) => !(a instanceof CSSTransition)),
    );
  const { SETTLE_MS } = await page.evaluate(() => import("/js/step-clock.js"));
  await host.emit("notif", NOTIF);
  await settled();
  await run(page, SETTLE_MS);
  // Through the card's time in steps shorter than the wait, until the pill rests again.
  const mode = () => page.evaluate(async () => (await import("/js/island.js")).island.mode);
  while ((await mode()) === "activity") await run(page, 100);
  await settled();
  await run(page, SETTLE_MS);

  const { transitions, asked } = await page.evaluate(() => ({ transitions: window.__transitions, asked: window.__asked }));
  assert.equal(await mode(), "idle");
  assert.deepEqual(transitions, []);
  assert.ok(asked > 0, "the clocks were still put on the ticks");
  assert.deepEqual(errors, []);
});

// A picture of a thumbnail's shape, as the host sends cover art, shelf thumbnails and copied
// pictures: wider than its boxes, so an image element that took its own size would show.
const picture = (page) =>
  page.evaluate(() => {
    const c = document.createElement("canvas");
    [c.width, c.height] = [480, 270];
    const g = c.getContext("2d");
    g.fillStyle = "#d02020";
    g.fillRect(0, 0, 480, 270);
    g.fillStyle = "#2040d0";
    g.fillRect(0, 0, 160, 270);
    return c.toDataURL("image/png");
  });

const song = (key) => ({ has: true, playing: true, title: "Song " + key, artist: "Band", key, pos_ms: 0, dur_ms: 200_000 });

test("every picture the page draws is an image element filling its box, never a CSS background", async () => {
  let pic = null;
  const { page, host, errors } = await openMain(fx, {
    handlers: { file_info: async ({ paths }) => paths.map((path) => ({ path, name: "a.png", ext: "png", size: 2048, is_dir: false, exists: true, thumb: pic })) },
  });
  pic = await picture(page);
  // Wherever the page draws a picture: the image element in it, and whether anything in the
  // document has a picture as its CSS background.
  const shown = (box) =>
    page.evaluate((sel) => {
      const el = document.querySelector(sel);
      const img = el.querySelector("img");
      return {
        // The page keeps copied pictures in a smaller form of its own.
        picture: !!img && img.getAttribute("src").startsWith("data:image/"),
        fit: img && getComputedStyle(img).objectFit,
        filled: !!img && img.offsetWidth === el.clientWidth && img.offsetHeight === el.clientHeight,
        size: [el.clientWidth, el.clientHeight],
        backgrounds: [...document.querySelectorAll("*")]
          .filter((e) => getComputedStyle(e).backgroundImage.includes("url("))
          .map((e) => e.className),
      };
    }, box);
  const places = [];

  await host.emit("media", song("a"));
  await host.emit("media-art", { key: "a", url: pic });
  await host.emit("media", song("b"));
  await run(page, 500);
  await page.waitForFunction(() => document.querySelector("#island .act-title")?.textContent === "Song b");
  places.push(["track card", "cover", await shown("#island .act-icon")]);

  await host.emit("clip-image", { id: 5, thumb: pic, w: 1920, h: 1080 });
  await page.waitForFunction(() => document.querySelector("#island .act-title")?.textContent === "Screenshot copied");
  places.push(["screenshot card", "cover", await shown("#island .act-icon")]);

  const expand = (tab) => page.evaluate(async (t) => (await import("/js/island.js")).expand(t), tab);
  await expand("media");
  await page.waitForFunction(() => document.querySelector(".panel-media .media-art.has-art"));
  places.push(["music panel", "cover", await shown(".panel-media .media-art")]);

  await page.evaluate(async () => (await import("/js/panels/shelf.js")).addPaths(["/x/a.png"]));
  await expand("shelf");
  await page.waitForFunction(() => document.querySelector(".panel-shelf .file-thumb"));
  places.push(["shelf", "cover", await shown(".panel-shelf .file-thumb")]);

  await expand("clip");
  await page.waitForFunction(() => document.querySelector(".panel-clip .clip-thumb"));
  places.push(["clipboard rows", "cover", await shown(".panel-clip .clip-thumb")]);
  await page.locator(".panel-clip .clip-thumb").click();
  await page.waitForFunction(() => document.querySelector(".panel-clip .clip-wrap.previewing"));
  places.push(["clipboard preview", "contain", await shown(".panel-clip .pv-img")]);

  const sizes = { "track card": [40, 40], "screenshot card": [40, 40], "music panel": [150, 150], shelf: [54, 54], "clipboard rows": [72, 42] };
  // One comparison over every place, so that a failure names each place that draws a background.
  assert.deepEqual(
    Object.fromEntries(places.map(([place, , seen]) => [place, seen])),
    Object.fromEntries(places.map(([place, fit, seen]) =>
      [place, { picture: true, fit, filled: true, size: sizes[place] ?? seen.size, backgrounds: [] }])),
  );
  assert.deepEqual(errors, []);
});

// The boxes drawn from each value that a card, a track or the theme changes: on each of them
// alone, so that a change restyles them and not every element of the pill.
test("a card's width, the peek row's width and a track's colours reach only the boxes drawn from them", async () => {
  const { page, host, errors } = await openMain(fx);
  // The idle layer's equaliser is drawn before the colours come, the peek row's after.
  await host.emit("media", song("a"));
  await host.emit("media-art", { key: "a", url: await picture(page) });
  await page.waitForFunction(async () => (await import("/js/store.js")).state.artColors);
  await host.emit("media", song("b"));
  await page.evaluate(async () => (await import("/js/activity.js")).showActivity({ key: "k", title: "Card", w: 340, h: 48 }));
  await transitionsDone(page);
  const seen = await page.evaluate(async () => {
    const { state } = await import("/js/store.js");
    const island = document.getElementById("island");
    // The elements whose value of `name` is the one written on `from`, as "class" or "class > inner".
    const carriers = (name, from) => {
      const value = getComputedStyle(from).getPropertyValue(name);
      return [island, ...island.querySelectorAll("*")]
        .filter((el) => getComputedStyle(el).getPropertyValue(name) === value)
        .map((el) => el.className || el.parentElement.className + " > " + el.localName);
    };
    const layer = (name) => island.querySelector(".layer." + name);
    const colour = (c) => { const d = document.createElement("i"); d.style.color = c; document.body.append(d); const v = getComputedStyle(d).color; d.remove(); return v; };
    const eqBars = [...island.querySelectorAll(".eq i")];
    return {
      "--act-w": carriers("--act-w", layer("activity")),
      "--act-h": carriers("--act-h", layer("activity")),
      "--peek-w": carriers("--peek-w", layer("peek")),
      "--g1": carriers("--g1", island.querySelector(".body")),
      "--g2": carriers("--g2", island.querySelector(".body")),
      "--art": [...new Set(carriers("--art", island.querySelector(".aurora")))],
      drawn: {
        card: [getComputedStyle(layer("activity")).width, getComputedStyle(layer("activity")).height],
        bars: [...new Set(eqBars.map((i) => getComputedStyle(i).backgroundColor))],
        art: colour(state.artColors[0]),
        eqs: island.querySelectorAll(".eq").length,
      },
    };
  });
  assert.deepEqual(seen, {
    "--act-w": ["layer activity on settled"],
    "--act-h": ["layer activity on settled"],
    "--peek-w": ["layer peek"],
    "--g1": ["body"],
    "--g2": ["body"],
    "--art": ["aurora", "eq", "eq > i", "lyrics-box", "lyrics-inner"],
    drawn: { card: ["340px", "48px"], bars: [seen.drawn.art], art: seen.drawn.art, eqs: 2 },
  });
  assert.deepEqual(errors, []);
});
