// The Quick Launch panel on the real page with the fake host: the built-in list and its icons
// (what is stored for a null, a failed or a short answer), launching by click and hotkey, the
// picker (typed targets, Start apps, duplicates, a failing list), editing and the pin button.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, cards } from "./main.helpers.mjs";

const fx = frontend();
const MARKUP = '<img src=x onerror="window.__pwned=1">';
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

async function openApps(opts = {}) {
  const env = await openMain(fx, opts);
  await env.page.evaluate(async () => (await import("/js/island.js")).expand("apps"));
  return env;
}

const tiles = (page) =>
  page.$$eval(".panel-apps .app-tile:not(.add)", (els) =>
    els.map((el) => (el.querySelector(".app-key")?.textContent ?? "") + el.querySelector(".app-name").textContent),
  );
const storedIcons = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.appIcons") || "{}"));
const noInjection = async (page) => assert.equal(await page.evaluate(() => window.__pwned), undefined);

test("built-in shortcuts; icons asked once, only a null answer stored as none, logos of other writers kept", async () => {
  const storage = { "zarvel.appIcons": JSON.stringify({ whatsapp: PNG }) };
  // A short answer first (an icon for the first target, null for the second, a picture that
  // does not load for the third, nothing for the rest), then a failing host.
  let answers = 0;
  const app_icons = async () => {
    if (answers++ === 0) return [PNG, null, "data:image/png;base64,AAAA"];
    throw "boom";
  };
  const { page, host } = await openApps({ storage, handlers: { app_icons } });
  assert.deepEqual(await tiles(page), ["Files", "Settings", "Calculator", "Text Editor", "System Monitor", "Downloads", "Screenshot", "Lock"]);
  await page.waitForFunction(() => Object.keys(JSON.parse(localStorage.getItem("zarvel.appIcons") || "{}")).length === 3);
  const asked = await host.invokes("app_icons");
  assert.equal(asked.length, 1, "mount and show share one request");
  assert.deepEqual(asked[0].args.size, 64);
  const targets = asked[0].args.targets;
  assert.equal(targets.length, 6, "the glyph shortcuts (Screenshot, Lock) are never asked");
  const icons = await storedIcons(page);
  assert.equal(icons.whatsapp, PNG, "the notification logo stays");
  assert.match(icons[targets[0]], /^data:image\/png;base64,/);
  assert.equal(icons[targets[1]], null);
  assert.ok(!(targets[2] in icons), "a picture that does not load is not stored as none");
  assert.ok(!(targets[3] in icons), "a target the host did not answer for is not stored");
  assert.equal(await page.$$eval(".panel-apps .app-tile img", (els) => els.length), 1);

  // After a reload only the unanswered targets are asked again; a failing host stores nothing.
  await page.reload();
  await page.evaluate(async () => (await import("/js/island.js")).expand("apps"));
  await page.waitForFunction(() => window.__fakeHost.invokes().some((i) => i.cmd === "app_icons"));
  assert.deepEqual((await host.invokes("app_icons"))[0].args.targets, targets.slice(2));
  assert.deepEqual(Object.keys(await storedIcons(page)).sort(), ["whatsapp", targets[0], targets[1]].sort());
});

test("launching: a card for success or the host's error, by click and by hotkey; tile numbers with hotkeys on", async () => {
  const list = Array.from({ length: 10 }, (_, i) => ({ id: "x" + i, name: i === 0 ? MARKUP : "App " + (i + 1), target: "C:\\a" + i + ".exe" }));
  const { page, host } = await openApps({
    storage: { "zarvel.apps": JSON.stringify(list), "zarvel.settings": JSON.stringify({ appHotkeys: true }) },
    rules: { launch_app: [{ reply: null }, { error: MARKUP }] },
  });
  const shown = await tiles(page);
  assert.equal(shown[0], "1" + MARKUP);
  assert.deepEqual(shown.slice(8), ["9App 9", "App 10"]);

  await page.click(".panel-apps .app-tile[data-key=x1]");
  assert.equal(await page.evaluate(async () => (await import("/js/island.js")).island.mode), "activity");
  await host.emit("hotkey", "app-1");
  await page.waitForFunction(() => window.__cards.length >= 2);
  const [ok, bad] = await cards(page);
  assert.deepEqual([ok.title, bad.title, bad.sub], ["Opening App 2", "Couldn't open " + MARKUP, MARKUP]);
  await noInjection(page);

  await host.clearInvokes();
  await page.evaluate(async () => {
    const { launchIndex } = await import("/js/panels/apps.js");
    launchIndex(10);
    launchIndex(11);
  });
  assert.deepEqual((await host.invokes("launch_app")).map((i) => i.args), [{ target: "C:\\a9.exe", args: null }]);
});

test("picker: typed targets (paths and programs once the host found them), menu apps as text, duplicates refused, at most 150 apps", async () => {
  const startApps = [{ name: MARKUP, target: "shell:AppsFolder\\evil" }, ...Array.from({ length: 200 }, (_, i) => ({ name: "Tool " + i, target: "shell:AppsFolder\\t" + i }))];
  const { page, host } = await openApps({ rules: { apps_list: { reply: startApps }, launch_target_found: { never: true } } });
  await page.click(".panel-apps .app-tile.add");
  await page.waitForFunction(() => document.querySelectorAll(".panel-apps .item.pick").length > 0);
  assert.equal(await page.$$eval(".panel-apps .item.pick", (els) => els.length), 150);
  await noInjection(page);

  const type = async (text) => {
    await page.fill(".panel-apps .picker-search", text);
    return page.$$eval(".panel-apps .item.pick", (els) => els.map((e) => [e.querySelector(".grow").textContent, e.dataset.target, e.classList.contains("pinned")]));
  };
  assert.deepEqual((await type("www.example.com"))[0], ["Add “www.example.com”", "https://www.example.com", false]);
  assert.deepEqual((await type("steam://rungameid/570"))[0], ["Add “steam://rungameid/570”", "steam://rungameid/570", false]);
  // A path or program shows once the host has found it.
  const typedRow = async (text, found) => {
    assert.deepEqual(await type(text), [], text + " before the answer");
    assert.equal(await host.settle("launch_target_found", { reply: found }), 1);
    return page.$$eval(".panel-apps .item.pick", (els) => els.map((e) => e.querySelector(".grow").textContent));
  };
  for (const text of ["/usr/bin/gimp", "gimp", "~/notes.txt"]) assert.deepEqual(await typedRow(text, true), ["Add “" + text + "”"], text);
  assert.deepEqual(await typedRow("notepad.exe", false), []);
  assert.deepEqual((await host.invokes("launch_target_found")).map((i) => i.args.target), ["/usr/bin/gimp", "gimp", "~/notes.txt", "notepad.exe"]);
  assert.deepEqual(await type("javascript:alert(1)"), []);
  assert.equal(await page.$eval(".panel-apps .picker-list", (el) => el.textContent), "No apps foundTry Browse…, or type a path, a program or a link.");
  assert.deepEqual(await type("Tool 19"), [["Tool 19", "shell:AppsFolder\\t19", false], ["Tool 190", "shell:AppsFolder\\t190", false], ["Tool 191", "shell:AppsFolder\\t191", false], ["Tool 192", "shell:AppsFolder\\t192", false], ["Tool 193", "shell:AppsFolder\\t193", false], ["Tool 194", "shell:AppsFolder\\t194", false], ["Tool 195", "shell:AppsFolder\\t195", false], ["Tool 196", "shell:AppsFolder\\t196", false], ["Tool 197", "shell:AppsFolder\\t197", false], ["Tool 198", "shell:AppsFolder\\t198", false], ["Tool 199", "shell:AppsFolder\\t199", false]]);

  await typedRow("/opt/tools/run.sh", true);
  await page.press(".panel-apps .picker-search", "Enter");
  // Differs only in case and spaces: shown as pinned, not added again.
  await typedRow("  /OPT/tools/run.sh ", true);
  assert.deepEqual(await type("  /OPT/tools/run.sh "), [["Add “/OPT/tools/run.sh”", "/OPT/tools/run.sh", true]]);
  await page.press(".panel-apps .picker-search", "Enter");
  await page.press(".panel-apps .picker-search", "Escape");
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.apps")));
  assert.equal(stored.length, 9);
  assert.deepEqual([stored[8].name, stored[8].target], ["Run", "/opt/tools/run.sh"]);
  assert.match(stored[8].id, /^a[0-9a-z]+$/);
  assert.equal((await tiles(page)).at(-1), "Run");
  assert.equal((await host.invokes("apps_list")).length, 1);
});

test("Browse… asks for a dialog titled for Quick Launch and adds what was picked", async () => {
  const { page, host } = await openApps({ rules: { pick_files: { reply: ["/home/u/Apps/Game.AppImage", ""] } } });
  await page.click(".panel-apps .app-tile.add");
  await page.click(".panel-apps .picker button:has-text('Browse…')");
  await page.waitForFunction(() => !document.querySelector(".panel-apps .apps").classList.contains("picking"));
  assert.deepEqual((await host.invokes("pick_files")).map((i) => i.args), [{ for: "apps" }]);
  assert.equal((await tiles(page)).at(-1), "Game");
});

test("a failing Start-menu list leaves typed targets working and is not asked again", async () => {
  const { page, host } = await openApps({ rules: { apps_list: { error: "no start menu" } } });
  await page.click(".panel-apps .app-tile.add");
  await page.waitForFunction(() => document.querySelector(".panel-apps .picker-list").textContent.includes("No apps found"));
  await page.fill(".panel-apps .picker-search", "example.com");
  assert.equal(await page.$eval(".panel-apps .item.pick", (e) => e.dataset.target), "https://example.com");
  await page.click(".panel-apps .picker button[title=Back]");
  await page.click(".panel-apps .app-tile.add");
  assert.equal((await host.invokes("apps_list")).length, 1);
});

test("editing: rename (spaces restore the name), remove, the Add tile at 64 shortcuts only while editing", async () => {
  const list = Array.from({ length: 64 }, (_, i) => ({ id: "x" + i, name: "App " + i, target: "C:\\a" + i + ".exe" }));
  const { page } = await openApps({ storage: { "zarvel.apps": JSON.stringify(list) } });
  const hasAdd = () => page.$$eval(".panel-apps .app-tile.add", (els) => els.length === 1);
  assert.equal(await hasAdd(), false);
  await page.click(".panel-apps .apps-edit");
  assert.equal(await hasAdd(), true);

  const rename = async (key, text) => {
    const sel = `.panel-apps .app-tile[data-key=${key}] .app-name`;
    await page.evaluate(([s, t]) => {
      const el = document.querySelector(s);
      el.focus();
      el.textContent = t;
    }, [sel, text]);
    await page.press(sel, "Enter");
    return page.$eval(sel, (el) => el.textContent);
  };
  assert.equal(await rename("x0", "   "), "App 0");
  assert.equal(await rename("x1", "  " + "N".repeat(50) + " "), "N".repeat(40));
  // The tiles jiggle while editing (never "stable" for a pointer click): a plain click event.
  await page.$eval(".panel-apps .app-tile[data-key=x2] .x", (el) => el.click());
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.apps")));
  assert.deepEqual([stored.length, stored[0].name, stored[1].name, stored[2].id], [63, "App 0", "N".repeat(40), "x3"]);
  await page.click(".panel-apps .apps-edit");
  assert.equal(await hasAdd(), true, "63 shortcuts: room for one more");
});

test("pin button: the app in front unless pinned, this program or Explorer; its name as text", async () => {
  const { page, host } = await openApps({ storage: { "zarvel.apps": JSON.stringify([{ id: "g", name: "GIMP", target: "/usr/bin/gimp" }]) } });
  const pin = () => page.$eval(".panel-apps .apps-pin", (el) => (el.hidden ? null : el.textContent));
  const cases = [
    [{ app: "code", app_path: "C:\\VS\\Code.exe" }, "Pin VS Code"],
    // As the host names programs here: a terminal's windows belong to its server, LibreOffice runs soffice.bin.
    [{ app: "gnome-terminal-server", app_path: "/usr/libexec/gnome-terminal-server" }, "Pin Terminal"],
    [{ app: "nautilus", app_path: "/usr/bin/nautilus" }, "Pin Files"],
    [{ app: "soffice", app_path: "/usr/lib/libreoffice/program/soffice.bin" }, "Pin LibreOffice"],
    [{ app: "obs", app_path: "/usr/bin/obs" }, "Pin OBS Studio"],
    [{ app: MARKUP, app_path: "C:\\x\\y.exe" }, "Pin " + MARKUP],
    [{ app: null, app_path: null }, null], // the app in front has ended
    [{ app: "explorer", app_path: "C:\\Windows\\EXPLORER.EXE" }, null],
    [{ app: "zarvel-vurev", app_path: "C:\\p\\zarvel-vurev.exe" }, null],
    [{ app: "gimp", app_path: "/usr/bin/GIMP" }, null],
    [{ app: "" }, null],
  ];
  for (const [sys, want] of cases) {
    await host.emit("sys", { battery: { has: false }, mic: [], cam: [], ...sys });
    assert.equal(await pin(), want, JSON.stringify(sys));
  }
  await host.emit("sys", { battery: { has: false }, mic: [], cam: [], app: "spotify", app_path: "C:\\S\\Spotify.exe" });
  await page.click(".panel-apps .apps-pin");
  assert.equal((await tiles(page)).at(-1), "Spotify");
  assert.equal(await pin(), null);
  await noInjection(page);
});
