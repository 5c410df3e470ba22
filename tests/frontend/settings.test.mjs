// The Settings panel on the real page with the fake host and the fake clock: controls write
// their keys and follow changes made elsewhere, the text, range, json and autostart rows, the
// scroll to a group, the Updates group painted from the update service's state, and the line
// between rows at every page zoom.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, openZoomed, transitionsDone, rowsDrawn } from "./main.helpers.mjs";

const fx = frontend();
const MARKUP = '<img src=x onerror="window.__pwned=1">';

async function openSettings(opts = {}) {
  const env = await openMain(fx, opts);
  await env.page.evaluate(async () => (await import("/js/island.js")).expand("settings"));
  return env;
}

// Picks an option of a row's dropdown: opens its menu, then clicks the option in it (the menu's
// fade-in runs on animation frames, which the paused clock does not give).
async function pick(page, label, option) {
  await page.locator(row(label) + " .dd").evaluate((dd) => dd.click());
  await page.evaluate((text) => {
    const menus = document.querySelectorAll(".dd-menu");
    const opts = [...menus[menus.length - 1].querySelectorAll(".dd-opt")];
    opts.find((o) => o.querySelector(".dd-label").textContent === text).click();
  }, option);
}

const setting = (page, key) => page.evaluate(async (k) => (await import("/js/store.js")).settings[k], key);
// The row whose label is exactly `label`.
const row = (label) => `.panel-settings .set:has(> .set-label > div:first-child:text-is("${label}"))`;

test("toggles and dropdowns write their keys and follow a change made elsewhere", async () => {
  const { page } = await openSettings();
  assert.deepEqual(
    await page.$$eval(".panel-settings .set-head", (els) => els.map((e) => e.textContent)),
    ["You", "Appearance", "Background", "Idle", "Interaction", "Notifications & OSD", "Data", "Updates", "About", "About app"],
  );
  await page.click(row("Breathing glow") + " .switch");
  assert.equal(await setting(page, "glow"), true);
  assert.equal(await page.$eval(row("Breathing glow") + " .switch", (e) => e.classList.contains("on")), true);

  await pick(page, "Style", "Floating island");
  assert.equal(await setting(page, "style"), "floating");
  await pick(page, "Style", "Vurev (blends into bezel)");
  assert.equal(await setting(page, "style"), "vurev", "the first style is the default's own value");

  // The wheel on the island switches the idle widget: the dropdown shows it at once.
  await page.evaluate(async () => (await import("/js/store.js")).bus.emit("set-idle-widget", "weather"));
  assert.equal(await page.$eval(row("Widget") + " .dd-text", (e) => e.textContent), "Weather");
  await page.click(row("Accent color") + ' .swatch[data-id="pink"]');
  assert.equal(await setting(page, "accent"), "pink");
  assert.equal(await page.$$eval(row("Accent color") + " .swatch.on", (els) => els.map((e) => e.dataset.id).join()), "pink");
});

test("text rows: trimmed commit, preview commits before it greets, the live font row picks Custom", async () => {
  const { page } = await openSettings();
  await page.evaluate(async () => {
    const { bus, settings } = await import("/js/store.js");
    window.__greets = [];
    bus.on("greet-preview", () => window.__greets.push(settings.userName));
  });
  const name = row("Your name") + " input";
  await page.fill(name, "   ");
  await page.press(name, "Enter");
  assert.equal(await setting(page, "userName"), "");
  await page.fill(name, " Maya ");
  await page.click(row("Your name") + " .set-action");
  assert.deepEqual(await page.evaluate(() => window.__greets), ["Maya"]);
  assert.equal(await page.$eval(name, (e) => e.maxLength), 40);

  const font = row("Custom font") + " input";
  await page.type(font, "Poppins");
  await run(page, 349);
  assert.equal(await setting(page, "font"), "system");
  await run(page, 1);
  assert.deepEqual([await setting(page, "fontCustom"), await setting(page, "font")], ["Poppins", "custom"]);
  assert.equal(await page.$eval(row("Font") + " .dd-text", (e) => e.textContent), "Custom…");
  await pick(page, "Font", "Inter");
  await page.fill(font, "");
  await run(page, 400);
  assert.deepEqual([await setting(page, "fontCustom"), await setting(page, "font")], ["", "inter"]);
  assert.equal(await page.$eval(row("Update address") + " input", (e) => e.maxLength), 300);
});

test("live widgets JSON: a list is saved, an object or broken text is reported and not stored", async () => {
  const { page } = await openSettings({ storage: { "zarvel.settings": JSON.stringify({ liveWidgets: [{ name: "A" }] }) } });
  const area = ".panel-settings .set-json";
  const msg = () => page.$eval(".panel-settings .set-msg", (e) => [e.textContent, e.className]);
  assert.equal(await page.$eval(area, (e) => e.value), '[\n {\n  "name": "A"\n }\n]');
  const commit = async (text) => {
    await page.fill(area, text);
    await page.$eval(area, (e) => e.dispatchEvent(new Event("change")));
  };
  await commit('{"name": "B"}');
  assert.deepEqual(await msg(), ["Invalid JSON: must be an array [ ... ]", "set-msg bad"]);
  await commit("[1,");
  assert.match((await msg())[0], /^Invalid JSON: ./);
  assert.deepEqual(await setting(page, "liveWidgets"), [{ name: "A" }]);
  await commit("  ");
  assert.deepEqual(await msg(), ["Saved ✓", "set-msg ok"]);
  assert.deepEqual(await setting(page, "liveWidgets"), []);
});

test("dragging a range writes at most one value per 120 ms and the final one on release", async () => {
  const { page } = await openSettings();
  await page.evaluate(async () => {
    const { bus } = await import("/js/store.js");
    window.__writes = [];
    bus.on("settings", (c) => c.key === "hoverDelay" && window.__writes.push(c.value));
  });
  const slider = row("Hover delay") + " input";
  for (let v = 300; v <= 700; v += 20) {
    await page.$eval(slider, (e, x) => {
      e.value = x;
      e.dispatchEvent(new Event("input"));
    }, v);
    await run(page, 50);
  }
  assert.equal(await page.$eval(row("Hover delay") + " .range-val", (e) => e.textContent), "700 ms");
  await page.$eval(slider, (e) => e.dispatchEvent(new Event("change")));
  const writes = await page.evaluate(() => window.__writes);
  assert.ok(writes.length <= 10 && writes.length >= 8, JSON.stringify(writes)); // 21 moves over 1.05 s
  assert.equal(writes.at(-1), 700);
  assert.equal(await setting(page, "hoverDelay"), 700);
});

test("autostart follows what the host kept after a rejected change; notification access as text", async () => {
  const { page, host } = await openSettings({
    rules: { autostart_get: [{ reply: true }, { reply: true }], autostart_set: { error: "Windows did not keep the startup entry" } },
  });
  const sw = row("Launch at startup") + " .switch";
  await page.waitForFunction(() =>
    [...document.querySelectorAll(".panel-settings .set")].some((r) => r.textContent.startsWith("Launch at startup") && r.querySelector(".switch.on")),
  );
  await page.click(sw);
  await page.waitForFunction(() => window.__fakeHost.invokes().filter((i) => i.cmd === "autostart_get").length === 2);
  assert.equal(await page.$eval(sw, (e) => e.classList.contains("on")), true);
  assert.deepEqual((await host.invokes("autostart_set")).map((i) => i.args), [{ on: false }]);

  const info = () => page.$eval(row("Notification access") + " .set-info", (e) => e.textContent);
  assert.equal(await info(), "Checking…");
  await host.emit("notif-status", { available: false, reason: MARKUP });
  assert.equal(await info(), MARKUP);
  await host.emit("notif-status", { available: true, reason: "" });
  assert.equal(await info(), "Allowed ✓");

  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test("Linux wording: rows say what is true here, and nothing warns about running as root", async () => {
  const { page, host } = await openSettings();
  // Running as root blocks nothing here: drops from the file manager reach the window.
  await host.emit("env", { admin: true });
  const rows = await page.$$eval(".panel-settings .set", (els) => els.map((e) => e.textContent));
  const has = (label, text) => rows.some((r) => r.startsWith(label) && r.includes(text));
  const linux = [
    ["Custom font", "Any font installed on this computer — applied as you type"],
    ["Launch at startup", "Starts quietly when you log in"],
    ["Notification access", "Checking…"],
    ["Font", "System (desktop font)"],
  ];
  for (const [label, text] of linux) assert.ok(has(label, text), label);
  const all = await page.$eval(".panel-settings", (e) => e.textContent);
  assert.doesNotMatch(all, /Windows|Segoe|\bSF\b|Explorer|administrator|sign in/);
});

// Sets the update service's state and announces it, as the service does.
const setUpdate = (page, fields) =>
  page.evaluate(async (f) => {
    const { update } = await import("/js/services/updates.js");
    const { bus } = await import("/js/store.js");
    Object.assign(update, f);
    bus.emit("update", update);
  }, fields);

const head = (page) =>
  page.evaluate(() => {
    const g = document.querySelector('.panel-settings .set-group[data-group="updates"]');
    const visible = (sel) => {
      const el = g.querySelector(sel);
      return el && !el.hidden && !el.closest(".off") ? el.textContent + (el.classList.contains("primary") ? " (primary)" : "") : null;
    };
    return {
      status: g.querySelector(".upd-status").textContent,
      tone: g.querySelector(".upd-status").className.replace("upd-status desc", "").trim(),
      buttons: [".upd-site", ".upd-check", ".upd-install"].map(visible).filter(Boolean),
      notes: visible(".upd-notes-row"),
      progress: visible(".upd-progress"),
    };
  });

test("updates group: never checked, current, an offer on a portable copy, an install in progress, a failure", async () => {
  const { page } = await openSettings({ clock: { time: "2026-03-04T10:00:00Z" }, timezoneId: "UTC" });
  const NOW = Date.parse("2026-03-04T10:00:00Z");
  assert.deepEqual(await head(page), { status: "Not checked yet", tone: "", buttons: ["Check for updates"], notes: null, progress: null });

  await setUpdate(page, { status: "current", checkedAt: NOW - 2 * 3600 * 1000 - 5000 });
  assert.deepEqual((await head(page)).status, "You're up to date · checked 2 h ago");

  const latest = { version: "1.2.0", date: "2026-03-01", notes: [MARKUP, "Faster"], size: 2477472, page: "https://zarvel-notch.app/download", portable: null, url: "https://zarvel-notch.app/x.exe" };
  await setUpdate(page, { status: "available", installed: false, latest });
  assert.deepEqual(await head(page), {
    status: "Version 1.2.0 is available",
    tone: "new",
    buttons: ["Download (primary)"],
    notes: "What's new in 1.2.0 · 2.4 MB · Mar 1, 2026" + MARKUP + "Faster",
    progress: null,
  });

  await setUpdate(page, { status: "installing", installed: true, progress: { stage: "download", done: 1048576, total: 2097152 } });
  assert.deepEqual(await head(page), {
    status: "Updating to v1.2.0…", tone: "", buttons: [], notes: null,
    progress: "Downloading the update…1.0 MB of 2.0 MB · 50%",
  });
  assert.equal(await page.$eval(".panel-settings .upd-bar i", (e) => e.style.width), "50%");

  await setUpdate(page, { status: "failed", error: MARKUP, progress: null });
  assert.deepEqual(await head(page), {
    status: "Update failed: " + MARKUP, tone: "bad", buttons: ["Website", "Retry (primary)"],
    notes: "What's new in 1.2.0 · 2.4 MB · Mar 1, 2026" + MARKUP + "Faster", progress: null,
  });
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test("settings-focus scrolls the Updates group to the top of the panel", async () => {
  const { page } = await openSettings();
  await page.evaluate(async () => (await import("/js/store.js")).bus.emit("settings-focus", "updates"));
  const gap = await page.evaluate(() => {
    const s = document.querySelector(".panel-settings .settings");
    const g = s.querySelector('.set-group[data-group="updates"]');
    return Math.round(g.getBoundingClientRect().top - s.getBoundingClientRect().top);
  });
  assert.equal(gap, 2);
});

// The line is the menu separator's hairline, whose rounding at each zoom is tested with the menu;
// here, that it is drawn along each row's top edge.
test("each row is parted from the one above by one drawn device row at every page zoom, however far scrolled", async () => {
  for (const zoom of [1, 1.25, 1.5, 2]) {
    const { page, context } = await openZoomed(fx, zoom);
    await page.evaluate(async () => (await import("/js/island.js")).expand("settings"));
    await transitionsDone(page);
    for (const scrolled of [0, 1, 2, 3]) {
      // The first two rows under another, in view however far scrolled.
      const tops = await page.evaluate((y) => {
        document.querySelector(".panel-settings .settings").scrollTop = y;
        const rows = [...document.querySelectorAll(".panel-settings .set + .set")].filter((el) => el.offsetHeight > 0);
        return rows.slice(0, 2).map((el) => el.getBoundingClientRect()).map((r) => ({ row: Math.round(r.top), left: Math.ceil(r.left), right: Math.floor(r.right) }));
      }, scrolled);
      for (const top of tops) assert.deepEqual(await rowsDrawn(page, top), [top.row], `zoom ${zoom}, scrolled ${scrolled} px`);
    }
    await context.close();
  }
});
