// The page's zoom as the host names it (the root element's data-page-zoom), and the canvases and
// icons drawn at the device's pixels under it: the Markets chart, the System sparkline, the
// shortcuts' icons. In node for the pure parts, on the real page with the fake host for the rest.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { frontend } from "./harness.mjs";
import { openMain } from "./main.helpers.mjs";
import { zoomFrom } from "../../frontend/js/page-zoom.js";
import { iconEdge, pngWidth, tooSmall } from "../../frontend/js/panels/apps-icons.js";
import { sparkPoints } from "../../frontend/js/panels/system-gauges.js";

const fx = frontend();
const JKSE = readFileSync(new URL("./fixtures/web/chart-jkse-1d.json", import.meta.url), "utf8");

// The opening of a PNG file `width` px wide: what pngWidth reads.
function pngHead(width) {
  const bytes = Buffer.alloc(24);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).copy(bytes);
  bytes.write("IHDR", 12, "latin1");
  bytes.writeUInt32BE(width, 16);
  bytes.writeUInt32BE(width, 20);
  return "data:image/png;base64," + bytes.toString("base64");
}

test("the zoom is the attribute's positive number, else 1", () => {
  const cases = [
    ["2", 2], ["1.5", 1.5], ["0.5", 0.5], ["2.4444444444444446", 2.4444444444444446],
    [null, 1], ["", 1], [" ", 1], ["0", 1], ["-2", 1], ["NaN", 1], ["Infinity", 1], ["2px", 1], ["1,5", 1],
  ];
  for (const [text, zoom] of cases) assert.equal(zoomFrom(text), zoom, String(text));
});

test("icons are asked at the device's pixels of their CSS size, within their bounds", () => {
  const cases = [
    // css, least, device px per CSS px, edge
    [42, 64, 1, 64], [42, 64, 1.5, 64], [42, 64, 2, 84], [42, 64, 2.5, 105], [42, 64, 4.9, 206],
    [26, 32, 1, 32], [26, 32, 1.25, 33], [26, 32, 2, 52], [42, 64, 10, 256],
    [42, 64, 0, 64], [42, 64, NaN, 64], [42, 64, 1 / 3 * 6, 84],
  ];
  for (const [css, least, ratio, edge] of cases) assert.equal(iconEdge(css, least, ratio), edge, `${css} at ${ratio}`);
});

test("a stored icon's width comes from its PNG header; narrower than wanted is too small", () => {
  assert.equal(pngWidth(pngHead(64)), 64);
  assert.equal(pngWidth(pngHead(300)), 300);
  assert.equal(pngWidth("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII="), 1);
  for (const other of [null, "", "data:image/jpeg;base64,/9j/4AAQ", "data:image/png;base64,!!!!", "data:image/png;base64,iVBO"]) {
    assert.equal(pngWidth(other), 0, String(other));
  }
  assert.equal(tooSmall(pngHead(64), 84), true);
  assert.equal(tooSmall(pngHead(84), 84), false);
  assert.equal(tooSmall(pngHead(128), 84), false);
  assert.equal(tooSmall("data:image/jpeg;base64,/9j/4AAQ", 84), false, "one of unknown width is kept");
  assert.equal(tooSmall(null, 84), false, "the host's none is kept");
});

test("the sparkline keeps its padding clear above and below", () => {
  const rates = Array.from({ length: 60 }, (_, i) => (i === 59 ? 100_000 : 0));
  const p = sparkPoints(rates, [], 300, 30, 2);
  assert.deepEqual(p.rx[0], [0, 28]);
  assert.deepEqual(p.rx[59], [300, 2]);
});

const setZoom = (page, zoom, landed = false) =>
  page.evaluate(([z, l]) => {
    document.documentElement.setAttribute("data-page-zoom", String(z));
    if (l) window.dispatchEvent(new Event("zarvel-zoom"));
  }, [zoom, landed]);

const canvasSize = (page, sel) =>
  page.$eval(sel, (c) => ({ width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight }));

test("the System sparkline is drawn at the zoom's pixels, and again at a new one", async () => {
  const { page, host } = await openMain(fx);
  await setZoom(page, 2);
  await page.evaluate(async () => (await import("/js/island.js")).expand("system"));
  await host.emit("sys", { net_rx: 1000, net_tx: 500 });
  const at2 = await canvasSize(page, ".panel-system canvas.spark");
  assert.ok(at2.cssWidth > 100, "the sparkline has its width");
  assert.deepEqual([at2.width, at2.height], [at2.cssWidth * 2, 60]);

  await setZoom(page, 1.5, true);
  const at15 = await canvasSize(page, ".panel-system canvas.spark");
  assert.deepEqual([at15.width, at15.height], [Math.round(at15.cssWidth * 1.5), 45]);
  // A sample alone measures nothing again.
  await setZoom(page, 3);
  await host.emit("sys", { net_rx: 2000, net_tx: 500 });
  assert.equal((await canvasSize(page, ".panel-system canvas.spark")).height, 45);
});

test("the Markets chart is drawn at the zoom's pixels, and again when a new zoom lands", async () => {
  const { page } = await openMain(fx, {
    storage: { "zarvel.settings": JSON.stringify({ city: "", features: { stocks: true }, stocks: ["^JKSE"] }) },
    handlers: { http_get: async () => JKSE },
  });
  await setZoom(page, 2);
  await page.evaluate(async () => (await import("/js/island.js")).expand("stocks"));
  await page.waitForFunction(() => document.querySelector(".panel-stocks .st-change")?.textContent);
  const at2 = await canvasSize(page, ".panel-stocks canvas.st-canvas");
  assert.ok(at2.cssWidth > 100 && at2.cssHeight > 50, "the chart has its box");
  assert.deepEqual([at2.width, at2.height], [at2.cssWidth * 2, at2.cssHeight * 2]);
  await setZoom(page, 1.5, true);
  const at15 = await canvasSize(page, ".panel-stocks canvas.st-canvas");
  assert.deepEqual([at15.width, at15.height], [Math.round(at15.cssWidth * 1.5), Math.round(at15.cssHeight * 1.5)]);
});

// The host names the zoom before the page's scripts run: a page life at `zoom` from its start.
async function reloadAtZoom(page, zoom) {
  await page.addInitScript((z) => {
    document.addEventListener("readystatechange", () => document.documentElement.setAttribute("data-page-zoom", String(z)), { once: true });
  }, zoom);
  await page.reload();
}

test("the shortcuts' icons are asked at the zoom's pixels; one stored narrower is asked again", async () => {
  const { page, host } = await openMain(fx, { handlers: { app_icons: async ({ targets }) => targets.map(() => null) } });
  // A page life at `zoom` with a 64 px icon stored for `target` (and nothing else): what it asks.
  const ask = async (zoom, target) => {
    const stored = target ? { [target]: pngHead(64) } : {};
    await page.evaluate((s) => localStorage.setItem("zarvel.appIcons", JSON.stringify(s)), stored);
    await reloadAtZoom(page, zoom);
    await page.evaluate(async () => (await import("/js/island.js")).expand("apps"));
    await page.waitForFunction(() => window.__fakeHost.invokes().some((i) => i.cmd === "app_icons"));
    return (await host.invokes("app_icons"))[0].args;
  };
  const first = await ask(2, null);
  assert.equal(first.size, 84);
  assert.equal((await ask(1, null)).size, 64, "never below the 64 px asked at 96 dpi");
  const target = first.targets[0];
  assert.ok(!(await ask(1.5, target)).targets.includes(target), "64 px serve a 42 px tile at 1.5");
  const again = await ask(2, target);
  assert.equal(again.size, 84);
  assert.ok(again.targets.includes(target), "64 px do not serve it at 2");
});
