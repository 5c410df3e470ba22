// What a card that comes and goes leaves behind. The web process keeps, for good, a share of each
// restyle of the elements under the pill and of each transition that the page's script took hold
// of, and of each picture given to an element as its CSS background; with a notification every few
// seconds that grew it by hundreds of MiB an hour. So a card restyles only the pill and its own
// few boxes drawn from its geometry, the page's script is handed none of the pill's transitions
// while the card comes and while it goes, and a card's picture is an image element.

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

// A 1x1 picture, as the host sends a copied picture's thumbnail.
const PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

test("a copied picture is an image element, on its card and in the panel's rows, never a CSS background", async () => {
  const { page, host, errors } = await openMain(fx);
  await host.emit("clip-image", { id: 5, thumb: PNG, w: 1920, h: 1080 });
  await page.waitForFunction(() => document.querySelector("#island .act-title")?.textContent === "Screenshot copied");
  const shown = (box) =>
    page.evaluate((sel) => {
      const el = document.querySelector(sel);
      const img = el.querySelector("img");
      return {
        background: getComputedStyle(el).backgroundImage,
        picture: img && img.getAttribute("src").startsWith("data:image/"),
        fit: img && getComputedStyle(img).objectFit,
        size: img && [img.offsetWidth, img.offsetHeight],
      };
    }, box);
  assert.deepEqual(await shown("#island .act-icon"), { background: "none", picture: true, fit: "cover", size: [40, 40] });
  await page.evaluate(async () => (await import("/js/island.js")).expand("clip"));
  await page.waitForFunction(() => document.querySelector(".panel-clip .clip-thumb"));
  assert.deepEqual(await shown(".panel-clip .clip-thumb"), { background: "none", picture: true, fit: "cover", size: [72, 42] });
  assert.deepEqual(errors, []);
});
