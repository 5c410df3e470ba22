// The bridge inside the program (the fake host) and in a plain browser (its preview).
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";

const fx = frontend();

// Loads the bridge and records every payload delivered to `names` in window.__seen.
async function withBridge(page, names = []) {
  await page.evaluate(async (names) => {
    window.bridge = await import("/js/bridge.js");
    // Outside the program the preview loads with the first call: let it be there before a
    // test moves the fake clock.
    if (!window.bridge.isDesktop) await window.bridge.invoke("autostart_get");
    window.__seen = [];
    for (const n of names) await window.bridge.listen(n, (p) => window.__seen.push([n, p]));
  }, names);
}
const seen = (page) => page.evaluate(() => window.__seen);

describe("inside the program", () => {
  test("the page never loads the preview", async () => {
    const { page, host } = await fx.open({ path: "/", session: { "zarvel.greeted": "1" } });
    const paths = [];
    page.on("request", (r) => paths.push(new URL(r.url()).pathname));
    await page.reload();
    assert.equal((await host.invokes("app_ready")).length, 1);
    assert.ok(paths.includes("/js/bridge.js") && paths.includes("/js/main.js"), "every module load is seen");
    assert.deepEqual(paths.filter((p) => p.includes("preview")), []);
  });

  test("invoke forwards the call and passes the host's reply or error text unchanged", async () => {
    const { page, host } = await fx.open({
      rules: { app_version: { reply: "2.3.4" }, open_url: { error: "only https links can be opened" } },
    });
    await withBridge(page);
    const out = await page.evaluate(async () => {
      const version = await bridge.invoke("app_version");
      const error = await bridge.invoke("open_url", { url: "ftp://x" }).catch((e) => e);
      return { desktop: bridge.isDesktop, version, error };
    });
    assert.deepEqual(out, { desktop: true, version: "2.3.4", error: "only https links can be opened" });
    const calls = await host.invokes();
    assert.deepEqual(calls.map((c) => [c.cmd, c.args]), [["app_version", {}], ["open_url", { url: "ftp://x" }]]);
  });

  test("listen hands the payload alone and returns the host's remover", async () => {
    const { page, host } = await fx.open();
    await withBridge(page);
    await page.evaluate(async () => {
      window.off = await bridge.listen("cover", (p) => window.__seen.push(p));
    });
    await host.emit("cover", true);
    await page.evaluate(() => window.off());
    await host.emit("cover", false);
    assert.deepEqual(await seen(page), [true]);
    assert.equal(await host.listening("cover"), 0);
  });

  test("file drags: framework events until the host's own, then each step once", async () => {
    const { page, host } = await fx.open();
    await withBridge(page);
    await page.evaluate(() => bridge.onFileDrag((d) => window.__seen.push(d)));
    await host.drag("enter", ["/a.txt"]);
    await host.emit("zarvel://drag-drop", { position: { x: 1, y: 2 } }); // a drop without paths
    await host.emit("file-drag", { kind: "enter", paths: ["/b.txt"] });
    await host.drag("enter", ["/b.txt"]); // the same step again, from the framework: ignored
    await host.emit("file-drag", { kind: "over", paths: ["/b.txt"] });
    await host.drag("over", ["/b.txt"]);
    await host.emit("file-drag", { kind: "drop", paths: ["/b.txt"] });
    await host.drag("drop", ["/b.txt"]);
    await host.drag("leave", []);
    assert.deepEqual(await seen(page), [
      { type: "enter", paths: ["/a.txt"] },
      { type: "drop", paths: [] },
      { type: "enter", paths: ["/b.txt"] },
      { type: "over", paths: ["/b.txt"] },
      { type: "drop", paths: ["/b.txt"] },
    ]);
  });
});

describe("preview in a plain browser", () => {
  test("replies to commands", async () => {
    const { page, logs } = await fx.open({ desktop: false });
    await withBridge(page);
    const out = await page.evaluate(async () => {
      const b = window.bridge;
      const r = {};
      r.desktop = b.isDesktop;
      r.autostart = await b.invoke("autostart_get");
      r.version = await b.invoke("app_version");
      r.installed = await b.invoke("app_installed");
      r.info = await b.invoke("file_info", { paths: ["C:\\Users\\you\\Doc.v2.pdf", "/home/u/README"] });
      r.shelf = await b.invoke("shelf_drag", { paths: ["x"] }).catch((e) => ["rejected", e]);
      r.save = await b.invoke("clip_save_image", { id: 1, name: "x" });
      await b.invoke("set_hit_rect", { x: 1, y: 0, w: 2, h: 3 });
      r.hit = window.__hit;
      r.other = await b.invoke("set_always_on_top", { on: true });
      window.mock = { version: "1.4.0", installed: false };
      r.version2 = await b.invoke("app_version");
      r.installed2 = await b.invoke("app_installed");
      return r;
    });
    assert.deepEqual(out, {
      desktop: false,
      autostart: false,
      version: "1.0.0",
      installed: true,
      info: [
        { path: "C:\\Users\\you\\Doc.v2.pdf", name: "Doc.v2.pdf", ext: "pdf", size: 123456, is_dir: false, exists: true, thumb: null },
        { path: "/home/u/README", name: "README", ext: "", size: 123456, is_dir: false, exists: true, thumb: null },
      ],
      shelf: ["rejected", "Dragging files out works in the desktop app only"],
      save: "/home/you/Pictures/zarvel notch/Clipboard.png",
      hit: { x: 1, y: 0, w: 2, h: 3 },
      other: null,
      version2: "1.4.0",
      installed2: false,
    });
    assert.ok(logs.some((l) => l.includes("[mock invoke]") && l.includes("set_always_on_top")));
  });

  test("http_get outside the known services reads through the browser; a status of 400 or above fails as the host's does", async () => {
    const { page } = await fx.open({ desktop: false });
    await withBridge(page);
    const out = await page.evaluate(async () => {
      const get = (path) => bridge.invoke("http_get", { url: location.origin + path }).catch((e) => ["rejected", e]);
      return [await get("/__fixtures__/web/chart-unknown.json"), await get("/__fixtures__/nothing-here.json")];
    });
    assert.equal(typeof out[0], "string");
    assert.ok(JSON.parse(out[0]).chart);
    assert.deepEqual(out[1], ["rejected", fx.env.server.url + "/__fixtures__/nothing-here.json: status code 404"]);
  });

  test("replies never settle synchronously; the app list comes after 300 ms", async () => {
    const { page } = await fx.open({ desktop: false });
    await withBridge(page);
    const sync = await page.evaluate(() => {
      let settled = false;
      bridge.invoke("autostart_get").then(() => (settled = true));
      window.apps = null;
      bridge.invoke("apps_list").then((a) => (window.apps = a));
      return settled;
    });
    assert.equal(sync, false);
    await page.clock.runFor(299);
    assert.equal(await page.evaluate(() => window.apps), null);
    await page.clock.runFor(1);
    const apps = await page.evaluate(() => window.apps);
    assert.equal(apps.length, 15);
    // As the host lists this desktop's menu: the desktop entry's id after the catalog's prefix.
    assert.deepEqual(apps[1], { name: "Visual Studio Code", target: "shell:AppsFolder\\code" });
    assert.deepEqual(apps[11], { name: "Files", target: "shell:AppsFolder\\org.gnome.Nautilus" });
  });

  test("media and volume commands change the fake state and announce it", async () => {
    const { page } = await fx.open({ desktop: false, clock: { time: "2026-03-04T10:00:00Z" } });
    await withBridge(page, ["media", "volume"]);
    await page.clock.runFor(5000);
    await page.evaluate(async () => {
      await bridge.invoke("media_cmd", { action: "play_pause" });
      await bridge.invoke("media_cmd", { action: "seek", value: 90000 });
      await bridge.invoke("media_cmd", { action: "next" });
      await bridge.invoke("volume_set", { level: 0.8 });
      await bridge.invoke("volume_mute");
      await bridge.invoke("mic_mute");
    });
    const events = await seen(page);
    const media = events.filter(([n]) => n === "media").map(([, p]) => p);
    assert.equal(media.length, 3);
    assert.equal(media[0].playing, false);
    assert.equal(media[0].updated_ms, Date.parse("2026-03-04T10:00:05Z"));
    assert.equal(media[1].pos_ms, 90000);
    assert.deepEqual(media[2], media[1]); // another action changes nothing
    const volume = events.filter(([n]) => n === "volume").map(([, p]) => p);
    assert.deepEqual(volume.at(-1), { available: true, level: 0.8, muted: true, has_mic: true, mic_muted: true });
  });

  test("the fake event feed starts 100 ms after app_ready, once", async () => {
    const names = ["env", "media", "media-art", "volume", "brightness", "bt", "notif-status", "sys", "clip", "notif", "clip-image"];
    const { page } = await fx.open({ desktop: false });
    await withBridge(page, names);
    await page.evaluate(() => {
      window.mock = { sys: { cpu: 99, app: "Override" } };
      bridge.invoke("app_ready");
      bridge.invoke("app_ready");
    });
    await page.clock.runFor(99);
    assert.deepEqual(await seen(page), []);
    await page.clock.runFor(1);
    const first = await seen(page);
    assert.deepEqual(first.map(([n]) => n), ["env", "media", "media-art", "volume", "brightness", "bt", "notif-status"]);
    assert.deepEqual(first[0][1], { admin: false });
    assert.match(first[2][1].url, /^data:image\/jpeg;base64,/);
    assert.deepEqual(first[5][1], { devices: ["AirPods Pro"] });

    await page.clock.runFor(6000);
    const all = await seen(page);
    const by = (n) => all.filter(([x]) => x === n).map(([, p]) => p);
    assert.equal(by("env").length, 1, "the feed starts once");
    const sys = by("sys");
    assert.equal(sys.length, 6);
    for (const s of sys) {
      assert.equal(s.cpu, 99);
      assert.equal(s.app, "Override");
      assert.equal(s.app_path, "/usr/share/code/code");
      assert.ok(s.net_rx >= 0);
      assert.equal(s.net_tx, s.net_rx / 6);
      assert.deepEqual(s.battery, { has: true, charging: false, plugged: false, percent: 76, secs_left: 9000 });
    }
    assert.deepEqual(by("clip"), ["Hello from the clipboard 👋"]);
    const [notif] = by("notif");
    assert.equal(notif.app, "WhatsApp");
    assert.equal(notif.body, "Are we still meeting at 3?");
    assert.match(notif.icon, /^data:image\/png;base64,/);
    const [shot] = by("clip-image");
    assert.deepEqual([shot.id, shot.w, shot.h], [1, 1920, 1080]);
    assert.match(shot.thumb, /^data:image\/png;base64,/);

    // window.mock keeps its fields and gains the hand-made delivery
    const manual = await page.evaluate(() => {
      window.__seen = [];
      window.mock.emit("notif", { id: 2, app: "Mail", title: "t", body: "b", icon: "" });
      window.mock.emit("notif", { id: 3, app: "Mail", title: "t", body: "b" });
      return { seen: window.__seen, sys: window.mock.sys };
    });
    assert.equal(manual.seen[0][1].icon, "", "an icon that is there, even empty, stays");
    assert.match(manual.seen[1][1].icon, /^data:image\/png;base64,/);
    assert.deepEqual(manual.sys, { cpu: 99, app: "Override" });
  });

  test("lyrics and update feed replies", async () => {
    const { page } = await fx.open({ desktop: false });
    await withBridge(page);
    const lyrics = await page.evaluate(async () => {
      const get = JSON.parse(await bridge.invoke("http_get", { url: "https://lrclib.net/api/get?track_name=x" }));
      const search = JSON.parse(await bridge.invoke("http_get", { url: "https://lrclib.net/api/search?q=x" }));
      return { get, search };
    });
    assert.equal(lyrics.get.trackName, "Demo Song");
    assert.equal(lyrics.get.duration, 200);
    const synced = lyrics.get.syncedLyrics.split("\n");
    assert.equal(synced.length, 8);
    assert.equal(synced[0], "[00:00.00] (intro)");
    assert.equal(synced[7], "[00:56.00] (outro)");
    assert.deepEqual(lyrics.search, [lyrics.get]);

    const feed = (setup) =>
      page.evaluate(async (setup) => {
        window.mock = setup === "error" ? { update: new Error("offline") } : setup;
        const p = bridge.invoke("http_get", { url: "https://example.org/zarvel/update.json?t=1" }).then(
          (v) => ["ok", v],
          (e) => ["err", String(e)],
        );
        return p;
      }, setup);
    const pending = feed({});
    await page.clock.runFor(349);
    await page.clock.runFor(1);
    const [, text] = await pending;
    const record = JSON.parse(text);
    assert.equal(record.version, "1.0.0");
    assert.equal(record.sha256, "0".repeat(64));
    assert.equal(record.size, 2477472);
    assert.match(record.url, /^https:\/\/.+\/zarvel-notch-setup$/);
    assert.ok(record.links.discord);

    const cases = [
      [{ version: "2.0.0", update: { notes: "n", size: 1 } }, (r) => assert.deepEqual([r[0], JSON.parse(r[1]).version, JSON.parse(r[1]).notes, JSON.parse(r[1]).size], ["ok", "2.0.0", "n", 1])],
      [{ update: "not json at all" }, (r) => assert.deepEqual(r, ["ok", "not json at all"])],
      ["error", (r) => assert.deepEqual(r, ["err", "Error: offline"])],
    ];
    for (const [setup, check] of cases) {
      const p = feed(setup);
      await page.clock.runFor(350);
      check(await p);
    }
  });

  test("the fake install reports progress, and stops after 1,240,000 bytes when told to fail", async () => {
    const { page } = await fx.open({ desktop: false });
    await withBridge(page, ["update-progress"]);
    const run = (fail) =>
      page.evaluate((fail) => {
        window.__seen = [];
        window.mock = fail ? { updateFail: fail } : {};
        window.result = null;
        bridge.invoke("update_install", { url: "u", sha256: "s", version: "2.0.0" }).then(
          () => (window.result = "done"),
          (e) => (window.result = ["failed", e]),
        );
      }, fail);
    const progress = async () => (await seen(page)).map(([, p]) => `${p.stage}:${p.done}`);

    await run(null);
    await page.clock.runFor(5000);
    assert.equal(await page.evaluate(() => window.result), "done");
    assert.deepEqual(await progress(), [
      "download:0", "download:310000", "download:620000", "download:930000", "download:1240000",
      "download:1550000", "download:1860000", "download:2170000", "download:2477472", "verify:0", "install:0",
    ]);

    await run("disk full");
    await page.clock.runFor(5000);
    assert.deepEqual(await page.evaluate(() => window.result), ["failed", "disk full"]);
    assert.equal((await progress()).at(-1), "download:1240000");
  });

  test("browser file drags: files only, one enter and one leave across inner elements", async () => {
    const { page } = await fx.open({ desktop: false });
    await withBridge(page);
    const out = await page.evaluate(() => {
      document.body.innerHTML = "<div id=outer><div id=inner>x</div></div>";
      const notices = [];
      bridge.onFileDrag((d) => notices.push({ type: d.type, paths: d.paths, files: d.files ? d.files.length : undefined }));
      const files = new DataTransfer();
      files.items.add(new File(["hi"], "a.txt", { type: "text/plain" }));
      const text = new DataTransfer();
      text.setData("text/plain", "just text");
      const fire = (type, target, dt) => {
        const e = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt });
        target.dispatchEvent(e);
        return e.defaultPrevented;
      };
      const outer = document.getElementById("outer");
      const inner = document.getElementById("inner");
      fire("dragenter", outer, text);
      fire("dragover", outer, text);
      fire("dragleave", outer, text);
      const prevented = fire("dragenter", outer, files);
      fire("dragenter", inner, files);
      fire("dragleave", outer, files);
      fire("dragover", inner, files);
      fire("dragleave", inner, files);
      fire("dragenter", outer, files);
      fire("drop", outer, files);
      return { notices, prevented };
    });
    assert.equal(out.prevented, true);
    assert.deepEqual(out.notices, [
      { type: "enter", paths: null, files: undefined },
      { type: "over", paths: undefined, files: undefined },
      { type: "leave", paths: undefined, files: undefined },
      { type: "enter", paths: null, files: undefined },
      { type: "drop", paths: undefined, files: 1 },
    ]);
  });
});

describe("preview stock chart", () => {
  const chartUrl = (symbol, range) =>
    "https://query1.finance.yahoo.com/v8/finance/chart/" + encodeURIComponent(symbol) + (range ? "?interval=5m&range=" + range : "");

  test("a chart is the same on every ask, sized by its range and summed up in its meta", async () => {
    const { page } = await fx.open({ desktop: false, clock: { time: "2026-03-04T10:00:00Z" } });
    await withBridge(page);
    const now = Date.parse("2026-03-04T10:00:00Z") / 1000;
    const chart = async (symbol, range) =>
      JSON.parse(await page.evaluate((url) => bridge.invoke("http_get", { url }), chartUrl(symbol, range))).chart.result[0];
    const cases = [
      // symbol, range, points, step in s, currency, exchange, price range
      ["^JKSE", "1d", 78, 300, "IDR", "Jakarta", [6500, 7900]],
      ["SI=F", "1y", 250, 86400, "USD", "COMEX", [20, 40]],
      ["ACME", undefined, 78, 300, "USD", "Demo", [50, 1500]],
      // Names that every plain object answers to are no entries of the tables.
      ["constructor", "toString", 78, 300, "USD", "Demo", [50, 1500]],
    ];
    for (const [symbol, range, points, step, currency, exchange, [lo, hi]] of cases) {
      const r = await chart(symbol, range);
      const close = r.indicators.quote[0].close;
      assert.deepEqual(await chart(symbol, range), r, `${symbol} again`);
      assert.equal(close.length, points, symbol);
      assert.deepEqual([r.meta.currency, r.meta.exchangeName], [currency, exchange], symbol);
      assert.ok(close.every((v) => v > lo && v < hi), symbol);
      assert.equal(r.timestamp.at(-1), now - step, symbol);
      assert.ok(r.timestamp.every((t, i) => i === 0 || t - r.timestamp[i - 1] === step), symbol);
      assert.deepEqual(
        [r.meta.regularMarketPrice, r.meta.regularMarketDayHigh, r.meta.regularMarketDayLow, r.meta.regularMarketTime],
        [close.at(-1), Math.max(...close), Math.min(...close), now],
        symbol,
      );
    }
    const other = await chart("^GSPC", "1d");
    assert.notDeepEqual(other.indicators.quote[0].close, (await chart("^JKSE", "1d")).indicators.quote[0].close);
  });
});
