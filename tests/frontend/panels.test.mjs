// The panel life cycle: which hooks run when the tab changes and the island expands or
// collapses, the tick cadence, a failing mount, the example panel, and parts hidden in every panel.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run } from "./main.helpers.mjs";
import { PANEL_REGISTRY } from "../../frontend/js/panels/registry.js";

const fx = frontend();

// Records the hooks of the given panels as "id:hook" in window.__calls.
function spy(page, ids) {
  return page.evaluate(async (list) => {
    const { PANELS } = await import("/js/panels/index.js");
    window.__calls = [];
    for (const p of PANELS.filter((x) => list.includes(x.id))) {
      for (const hook of ["show", "hide", "tick"]) {
        const orig = p[hook];
        p[hook] = function (...a) {
          window.__calls.push(p.id + ":" + hook);
          return orig && orig.apply(this, a);
        };
      }
    }
  }, ids);
}

const calls = (page) => page.evaluate(() => window.__calls.splice(0));
const islandDo = (page, fn, arg) =>
  page.evaluate(async ([f, a]) => (await import("/js/island.js"))[f](a), [fn, arg]);
const tabs = (page, fn, arg) =>
  page.evaluate(async ([f, a]) => (await import("/js/panels/index.js"))[f](a), [fn, arg]);

test("expand on a tab: hide of the previous panel first, then show of the new one once", async () => {
  const { page } = await openMain(fx);
  await spy(page, ["media", "notes"]);
  await islandDo(page, "expand", "notes");
  assert.deepEqual(await calls(page), ["media:hide", "notes:show"]);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.tab"))), "notes");

  // Opening the tab that is already current changes nothing and writes nothing.
  await page.evaluate(() => localStorage.removeItem("zarvel.tab"));
  await tabs(page, "openTab", "notes");
  assert.deepEqual(await calls(page), []);
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.tab")), null);

  await islandDo(page, "collapse", true);
  assert.deepEqual(await calls(page), ["notes:hide"]);
  // A tab switch while collapsed: hide of the old one, no show until the island expands.
  await tabs(page, "openTab", "media");
  assert.deepEqual(await calls(page), ["notes:hide"]);
  await islandDo(page, "expand");
  assert.deepEqual(await calls(page), ["media:show"]);
});

test("tick reaches only the current panel, every 250 ms, and only while expanded", async () => {
  const { page } = await openMain(fx);
  await spy(page, ["media", "notes"]);
  await run(page, 1000);
  assert.deepEqual(await calls(page), []);
  await islandDo(page, "expand");
  await calls(page);
  await run(page, 250);
  assert.deepEqual(await calls(page), ["media:tick"]);
  await run(page, 750);
  assert.deepEqual(await calls(page), ["media:tick", "media:tick", "media:tick"]);
  await islandDo(page, "collapse", true);
  await calls(page);
  await run(page, 1000);
  assert.deepEqual(await calls(page), []);
});

test("a panel whose mount throws keeps its tab and the others still come up", async () => {
  const { page, logs } = await openMain(fx);
  const r = await page.evaluate(async () => {
    const { PANELS } = await import("/js/panels/index.js");
    const calc = PANELS.find((p) => p.id === "calc");
    calc.mount = () => {
      throw new Error("boom");
    };
    const { setFeature } = await import("/js/store.js");
    setFeature("calc", true);
    setFeature("stocks", true);
    return {
      calcTab: !!document.querySelector('.tab[data-key="calc"]'),
      stocksTab: !!document.querySelector('.tab[data-key="stocks"]'),
    };
  });
  assert.deepEqual(r, { calcTab: true, stocksTab: true });
  assert.ok(logs.some((l) => l.startsWith("error: panel calc")), logs.join("\n"));
  await tabs(page, "openTab", "calc");
  assert.match(await page.evaluate(() => document.querySelector("#island .panel.on").className), /panel-calc/);
});

test("header: pin button follows the pin, battery and weather from the state", async () => {
  const { page, host } = await openMain(fx, { clock: { time: "2026-03-04T09:05:00" } });
  await host.emit("sys", { battery: { has: true, percent: 57.4, charging: false }, mic: [], cam: [] });
  await page.evaluate(async () => {
    const { state, bus } = await import("/js/store.js");
    state.weather = { code: 0, isDay: true, temp: 30.6 };
    bus.emit("weather", state.weather);
  });
  await islandDo(page, "expand");
  const head = () =>
    page.evaluate(() => {
      const h = document.querySelector("#island .exp-head");
      return {
        weather: h.querySelector(".head-weather").textContent,
        battery: h.querySelector(".head-battery").textContent,
        batterySvg: !!h.querySelector(".head-battery svg"),
        pinOn: h.querySelector(".pin").classList.contains("on"),
      };
    });
  assert.deepEqual(await head(), { weather: "☀️ 31°", battery: "57% ", batterySvg: true, pinOn: false });
  await page.evaluate(() => document.querySelector("#island .exp-head .pin").click());
  assert.equal((await head()).pinOn, true);
  assert.equal(await page.evaluate(async () => (await import("/js/island.js")).island.pinned), true);
});

test("the example panel shows its greeting and then the processor load from each sys sample", async () => {
  const { page } = await openMain(fx);
  const texts = await page.evaluate(async () => {
    const { default: example } = await import("/js/panels/_template.js");
    const { bus } = await import("/js/store.js");
    const root = document.createElement("section");
    example.mount(root);
    const before = root.textContent;
    bus.emit("sys", { cpu: 41.6 });
    return [before, root.querySelector(".panel-title").textContent, example.id];
  });
  assert.deepEqual(texts, ["Hello from a new panel!Edit js/panels/_template.js", "CPU 42%", "contoh"]);
});

// Every panel switched on, the island open: the page, the host, and a sweep that makes each panel
// current in turn and keeps what `read` finds in it (a list; empty lists are left out).
async function everyPanel() {
  const ids = PANEL_REGISTRY.map((p) => p.id);
  const features = Object.fromEntries(ids.map((id) => [id, true]));
  const env = await openMain(fx, { storage: { "zarvel.settings": JSON.stringify({ settingsVersion: 3, features }) } });
  await islandDo(env.page, "expand");
  const sweep = async (read) => {
    const found = {};
    for (const id of ids) {
      await tabs(env.page, "openTab", id);
      await env.page.waitForSelector(`#island .panel-${id}.on`);
      // The panel before fades out while this one comes in: each panel is read while it is current.
      const list = await env.page.$eval(`#island .panel-${id}`, read);
      if (list.length) found[id] = list;
    }
    return found;
  };
  return { ...env, sweep };
}

test("an element marked hidden has no box, in every panel, whatever the panel's own display rules", async () => {
  // Nothing playing, no backlight and empty lists: the states in which panels hide their parts.
  const { sweep } = await everyPanel();
  const shown = await sweep((panel) =>
    [...panel.querySelectorAll("[hidden]")].filter((el) => el.getClientRects().length > 0).map((el) => el.className || el.tagName),
  );
  assert.deepEqual(shown, {});
});

test("the texts and tooltips of every panel say Linux things", async () => {
  const { page, host, sweep } = await everyPanel();
  const picture = await page.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = c.height = 8;
    return c.toDataURL("image/png");
  });
  await host.emit("clip-image", { id: 1, thumb: picture, w: 8, h: 8 });
  const windowsWords = await sweep((panel) => {
    const WINDOWS = /\bPC\b|\b[Tt]askbar\b|\bExplorer\b|\bWindows\b|Apple Music|\.exe\b|\\/;
    const texts = [...panel.querySelectorAll("[title], [placeholder]")].flatMap((el) => [el.title, el.placeholder ?? ""]);
    for (const walk = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT); walk.nextNode(); ) texts.push(walk.currentNode.data);
    return texts.filter((t) => WINDOWS.test(t));
  });
  assert.deepEqual(windowsWords, {});
});
