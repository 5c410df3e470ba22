// Remembered app logos and the shared stored object, and image colours, in the browser.
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";

const fx = frontend();

// Page helpers: a PNG data URL of a w by h gradient, and the size of an image URL.
async function helpers(page) {
  await page.evaluate(async () => {
    window.ac = await import("/js/appcolors.js");
    window.store = await import("/js/store.js");
    window.util = await import("/js/util.js");
    window.png = (w, h, colors = ["#ff375f", "#5e5ce6"]) => {
      const c = document.createElement("canvas");
      c.width = w;
      c.height = h;
      const g = c.getContext("2d");
      const grad = g.createLinearGradient(0, 0, w, h);
      grad.addColorStop(0, colors[0]);
      grad.addColorStop(1, colors[1]);
      g.fillStyle = grad;
      g.fillRect(0, 0, w, h);
      return c.toDataURL("image/png");
    };
    window.sizeOf = (url) =>
      new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
        img.onerror = () => resolve(null);
        img.src = url;
      });
    window.stored = () => JSON.parse(localStorage.getItem("zarvel.appIcons") || "null");
    window.announced = [];
    store.bus.on("app-icons", (k) => announced.push(k));
  });
}

describe("rememberIcon", () => {
  test("shrinks to 64 px on the longer side, never enlarges, keys by trimmed lower-case name", async () => {
    const { page } = await fx.open();
    await helpers(page);
    const out = await page.evaluate(async () => {
      const small = png(16, 16);
      await ac.rememberIcon("  Signal ", small);
      await ac.rememberIcon("Wide", png(256, 128));
      return {
        small: await sizeOf(ac.appIcon("signal")),
        smallSame: ac.appIcon("SIGNAL") === small,
        wide: await sizeOf(ac.appIcon("wide")),
        keys: Object.keys(stored()),
        announced,
      };
    });
    assert.deepEqual(out, { small: [16, 16], smallSame: true, wide: [64, 32], keys: ["signal", "wide"], announced: ["signal", "wide"] });
  });

  test("under the host's zoom a logo keeps the device's pixels of its 30 CSS px", async () => {
    const { page } = await fx.open();
    await helpers(page);
    const out = await page.evaluate(async () => {
      const edges = [];
      for (const zoom of ["2", "3", "10"]) {
        document.documentElement.setAttribute("data-page-zoom", zoom);
        await ac.rememberIcon("Wide " + zoom, png(400, 200));
        edges.push(await sizeOf(ac.appIcon("wide " + zoom)));
      }
      return edges;
    });
    assert.deepEqual(out, [[64, 32], [90, 45], [256, 128]]);
  });

  test("ignores empty names, non-image URLs and images that do not load; the same URL again changes nothing", async () => {
    const { page } = await fx.open();
    await helpers(page);
    const out = await page.evaluate(async () => {
      const url = png(8, 8);
      await ac.rememberIcon("  ", url);
      await ac.rememberIcon("Svg", "data:image/svg+xml;base64,PHN2Zz4=");
      await ac.rememberIcon("Broken", "data:image/png;base64,AAAAAAAA");
      await ac.rememberIcon("Once", url);
      await ac.rememberIcon("once", url);
      return { keys: Object.keys(stored()), announced, broken: ac.appIcon("Broken") };
    });
    assert.deepEqual(out, { keys: ["once"], announced: ["once"], broken: "" });
  });

  test("keeps the 40 newest apps; remembering again makes an app the newest", async () => {
    const { page } = await fx.open();
    await helpers(page);
    const keys = await page.evaluate(async () => {
      const url = png(4, 4);
      for (let i = 1; i <= 40; i++) await ac.rememberIcon(`app${i}`, url);
      await ac.rememberIcon("app1", png(4, 4, ["#000", "#fff"])); // app1 becomes the newest
      await ac.rememberIcon("app41", url); // drops app2, now the oldest
      return Object.keys(stored());
    });
    assert.equal(keys.length, 40);
    assert.equal(keys.includes("app2"), false);
    assert.deepEqual(keys.slice(-2), ["app1", "app41"]);
    assert.equal(keys[0], "app3");
  });

  test("merges into the stored object: the apps panel's entries stay, also ones written after load", async () => {
    const target = "shell:AppsFolder\\Spotify!App";
    const { page } = await fx.open({
      storage: { "zarvel.appIcons": JSON.stringify({ [target]: "data:image/png;base64,AAAA", "C:\\x.exe": null, whatsapp: "data:image/png;base64,BBBB" }) },
    });
    await helpers(page);
    const out = await page.evaluate(async (target) => {
      const before = ac.appIcon("WhatsApp");
      // the apps panel writes its own entry after this module read the object
      const now = stored();
      now["C:\\late.exe"] = "data:image/png;base64,CCCC";
      localStorage.setItem("zarvel.appIcons", JSON.stringify(now));
      await ac.rememberIcon("Telegram", png(8, 8));
      return { before, after: stored(), target };
    }, target);
    assert.equal(out.before, "data:image/png;base64,BBBB");
    assert.deepEqual(Object.keys(out.after), [target, "C:\\x.exe", "whatsapp", "C:\\late.exe", "telegram"]);
    assert.equal(out.after["C:\\x.exe"], null);
    assert.equal(out.after["C:\\late.exe"], "data:image/png;base64,CCCC");
  });

  test("loads whatever is stored, and a storage that throws on write keeps the logo in memory", async () => {
    const { page, errors } = await fx.open({ storage: { "zarvel.appIcons": "[1,2,3]" } });
    await helpers(page);
    const out = await page.evaluate(async () => {
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
      await ac.rememberIcon("Slack", png(8, 8));
      return { logo: ac.appIcon("slack").slice(0, 22), announced };
    });
    assert.deepEqual(out, { logo: "data:image/png;base64,", announced: ["slack"] });
    assert.deepEqual(errors, []);
  });
});

describe("dominantColors", () => {
  test("the two strongest colour buckets, grey as a soft white, null on failure", async () => {
    const { page } = await fx.open();
    await helpers(page);
    const out = await page.evaluate(async () => {
      const split = (() => {
        const c = document.createElement("canvas");
        c.width = 40;
        c.height = 20;
        const g = c.getContext("2d");
        g.fillStyle = "#ff0000";
        g.fillRect(0, 0, 30, 20);
        g.fillStyle = "#0000ff";
        g.fillRect(30, 0, 10, 20);
        return c.toDataURL("image/png");
      })();
      const grey = png(10, 10, ["#808080", "#808080"]);
      return {
        split: await util.dominantColors(split),
        grey: await util.dominantColors(grey),
        none: await util.dominantColors(""),
        broken: await util.dominantColors("data:image/png;base64,AAAA"),
      };
    });
    assert.deepEqual(out.split, ["rgb(230, 0, 0)", "rgb(0, 0, 230)"]);
    assert.deepEqual(out.grey, ["#e5e5ea", "#e5e5ea"]);
    assert.equal(out.none, null);
    assert.equal(out.broken, null);
  });
});
