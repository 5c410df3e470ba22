// The Markets panel on the real page with the fake host (its http_get answering from a
// recorded chart per symbol) and the fake clock: the list read three at a time, adding a
// symbol (upper-cased, refused with the service's words), and removing the selected one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { frontend } from "./harness.mjs";
import { openMain } from "./main.helpers.mjs";

const fx = frontend();
const JKSE = readFileSync(new URL("./fixtures/web/chart-jkse-1d.json", import.meta.url), "utf8");
const UNKNOWN = readFileSync(new URL("./fixtures/web/chart-unknown.json", import.meta.url), "utf8");
const LIST = ["^JKSE", "A", "B", "C", "D", "E", "F"];
const symOf = (url) => decodeURIComponent(url.split("/chart/")[1].split("?")[0]);

async function openStocks(opts) {
  const env = await openMain(fx, {
    storage: { "zarvel.settings": JSON.stringify({ city: "", features: { stocks: true }, stocks: LIST }) },
    ...opts,
  });
  await env.page.evaluate(async () => (await import("/js/island.js")).expand("stocks"));
  return env;
}

const rowLines = (page) => page.$$eval(".panel-stocks .st-row-price", (els) => els.map((e) => e.textContent));

test("the list is read three at a time; adding upper-cases and refuses what the service does not know", async () => {
  const { page, host } = await openStocks({ rules: { http_get: [{ never: true }] } });
  const pending = async () => (await host.invokes("http_get")).map((i) => symOf(i.args.url));
  await page.waitForFunction(() => window.__fakeHost.invokes().filter((i) => i.cmd === "http_get").length >= 4);
  // The chart of the selected symbol and the first group of the list.
  assert.deepEqual((await pending()).sort(), ["A", "B", "^JKSE", "^JKSE"].sort());
  host.settle("http_get", { reply: JKSE });
  await page.waitForFunction(() => window.__fakeHost.invokes().filter((i) => i.cmd === "http_get").length >= 7);
  assert.deepEqual((await pending()).slice(4), ["C", "D", "E"]);
  host.settle("http_get", { reply: JKSE });
  await page.waitForFunction(() => window.__fakeHost.invokes().filter((i) => i.cmd === "http_get").length >= 8);
  host.settle("http_get", { reply: JKSE });
  await page.waitForFunction(() => [...document.querySelectorAll(".panel-stocks .st-row-price")].every((e) => e.textContent !== "…"));
  assert.equal((await rowLines(page))[0], "7,310.25  +0.83%");
  assert.equal(await page.textContent(".panel-stocks .st-change"), "+60.25 (+0.83%)");
});

test("adding and removing symbols", async () => {
  const { page } = await openStocks({
    handlers: {
      http_get: async ({ url }) => {
        const sym = decodeURIComponent(url.split("/chart/")[1].split("?")[0]);
        if (sym === "NOPE") return UNKNOWN;
        if (sym === "GONE") return Promise.reject(url + ": status code 404");
        return JKSE;
      },
    },
  });
  const stored = () => page.evaluate(async () => (await import("/js/store.js")).settings.stocks);
  await page.fill(".panel-stocks .st-add", " bbca.jk ");
  await page.press(".panel-stocks .st-add", "Enter");
  await page.waitForFunction(() => document.querySelector(".panel-stocks .st-row.on")?.dataset.key === "BBCA.JK");
  assert.deepEqual((await stored()).at(-1), "BBCA.JK");

  for (const [sym, text] of [["nope", "“NOPE”: No data found, symbol may be delisted"], ["gone", "“GONE”: HTTP 404"]]) {
    await page.fill(".panel-stocks .st-add", sym);
    await page.press(".panel-stocks .st-add", "Enter");
    await page.waitForFunction((t) => document.querySelector(".panel-stocks .st-add").placeholder === t, text);
    assert.equal(await page.inputValue(".panel-stocks .st-add"), "");
  }
  assert.equal((await stored()).length, LIST.length + 1);

  await page.hover(".panel-stocks .st-row[data-key='BBCA.JK']");
  await page.click(".panel-stocks .st-row[data-key='BBCA.JK'] .st-del");
  assert.deepEqual(await stored(), LIST);
  assert.equal(await page.$eval(".panel-stocks .st-row.on", (e) => e.dataset.key), "^JKSE");
});

// A chart read still on its way when the selection or range moves on and comes back: the fake
// host holds every http_get from then on until the test releases them.
// By then every promise that the released reads settled has run its course.
const oneTaskLater = (page) =>
  page.evaluate(() => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  }));

const LEFT_AND_BACK = [
  ["range", { stockRange: "1d" }, ".st-range[data-range='5d']", ".st-range[data-range='1d']"],
  ["selection", { stockRange: "5d" }, ".st-row[data-key='A']", ".st-row[data-key='^JKSE']"],
];

test("a chart answer that arrives after the selection or range moved on is dropped", async () => {
  for (const [what, stored, leave, back] of LEFT_AND_BACK) {
    const { page, host } = await openMain(fx, {
      storage: { "zarvel.settings": JSON.stringify({ city: "", features: { stocks: true }, stocks: ["^JKSE", "A"], ...stored }) },
      handlers: { http_get: async () => JKSE },
    });
    await page.evaluate(async () => (await import("/js/island.js")).expand("stocks"));
    const shown = () =>
      page.$eval(".panel-stocks .st-right", (el) => [".st-name", ".st-sym", ".st-change", ".st-info"].map((s) => el.querySelector(s).textContent));
    await page.waitForFunction(() => document.querySelector(".panel-stocks .st-info").textContent !== "");
    const before = await shown();
    await host.on("http_get", { never: true });
    await host.clearInvokes();
    let held = 0;
    try {
      await page.click(".panel-stocks " + leave);
      await page.waitForFunction(() => window.__fakeHost.invokes().some((i) => i.cmd === "http_get"));
      await page.click(".panel-stocks " + back);
      assert.deepEqual(await shown(), before, what + ": the shown chart comes back from the cache");
    } finally {
      held = await host.settle("http_get", { reply: JKSE });
    }
    assert.equal(held, 1, what + ": one read was held");
    await oneTaskLater(page);
    assert.deepEqual(await shown(), before, what + ": the late answer changed nothing");
  }
});
