// The Shelf panel on the real page with the fake host: adding paths (order, card, no duplicates even
// when additions overlap), files dropped on the island (drop zone, repeated drops, leaving, a drag
// whose end never comes), dragging tiles out, files gone since the last start, file names as text,
// and the browser preview's own files.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, cards, islandState } from "./main.helpers.mjs";

const fx = frontend();

function info(path) {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  const isDir = !name.includes(".") && name.startsWith("dir");
  return { path, name, ext: dot < 0 ? "" : name.slice(dot + 1), size: 2048, is_dir: isDir, exists: !name.startsWith("gone"), thumb: null };
}
const fileInfo = async ({ paths }) => paths.map(info);

const islandDo = (page, fn, arg) => page.evaluate(async ([f, a]) => (await import("/js/island.js"))[f](a), [fn, arg]);
const addPaths = (page, ...batches) =>
  page.evaluate(async (bs) => {
    const { addPaths } = await import("/js/panels/shelf.js");
    await Promise.all(bs.map((b) => addPaths(b)));
  }, batches);
const tiles = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".panel-shelf .file")].map((t) => ({
      name: t.querySelector(".file-name").textContent,
      label: t.querySelector(".file-thumb").textContent,
      size: t.querySelector(".file-size").textContent,
      cls: [...t.classList].filter((c) => c !== "file" && c !== "enter").join(" "),
    })),
  );
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.shelf") || "[]"));
const fileDrag = (host, kind, paths) => host.emit("file-drag", { kind, paths });

test("added paths land on top in reverse order, are stored with their five fields and shown as text", async () => {
  const { page, host } = await openMain(fx, { handlers: { file_info: fileInfo } });
  const evil = '/x/<img src=x onerror="window.__pwned=1">.html';
  await addPaths(page, ["/x/a.pdf", "/x/dir1", evil]);
  assert.deepEqual((await cards(page)).map((c) => [c.key, c.title]), [["shelf-added", "3 files added to Shelf"]]);
  await islandDo(page, "expand", "shelf");
  assert.deepEqual(await tiles(page), [
    { name: '<img src=x onerror="window.__pwned=1">.html', label: "HTML", size: "2.0 KB", cls: "" },
    { name: "dir1", label: "", size: "Folder", cls: "" },
    { name: "a.pdf", label: "PDF", size: "2.0 KB", cls: "" },
  ]);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-shelf img").length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(Object.keys((await stored(page))[0]).sort(), ["ext", "is_dir", "name", "path", "size"]);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-shelf .muted").textContent), "3 items");

  // The same paths again ask the host nothing and add nothing.
  await addPaths(page, ["/x/a.pdf"]);
  assert.equal((await host.invokes("file_info")).length, 1);
});

test("two additions of the same path that overlap keep one entry", async () => {
  const { page } = await openMain(fx, { handlers: { file_info: fileInfo } });
  await addPaths(page, ["/x/a.txt"], ["/x/a.txt", "/x/b.txt"], ["/x/a.txt"]);
  assert.deepEqual((await stored(page)).map((x) => x.path).sort(), ["/x/a.txt", "/x/b.txt"]);
});

test("a file drop opens the shelf with the drop zone, adds once per repeated drop, and shows no card", async () => {
  const { page, host } = await openMain(fx, { handlers: { file_info: fileInfo } });
  await fileDrag(host, "enter", ["/x/a.txt"]);
  await fileDrag(host, "over", ["/x/a.txt"]);
  let s = await islandState(page);
  assert.deepEqual([s.mode, s.lock], ["expanded", 1]);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-shelf").classList.contains("on")), true);
  assert.equal(await page.evaluate(() => document.querySelector("#island .drop-zone").className), "drop-zone on");

  await fileDrag(host, "drop", ["/x/a.txt"]);
  await fileDrag(host, "drop", ["/x/a.txt"]);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.shelf") || "[]").length === 1);
  s = await islandState(page);
  assert.deepEqual([s.mode, s.lock], ["expanded", 0]);
  assert.equal(await page.evaluate(() => document.querySelector("#island .drop-zone").className), "drop-zone");
  assert.equal((await host.invokes("file_info")).length, 1);
  assert.deepEqual((await cards(page)).map((c) => c.key), []);

  // Later, the same drop is looked at again: added when it left the shelf meanwhile.
  await page.hover(".panel-shelf .file");
  await page.click(".panel-shelf .file .x");
  await run(page, 1500);
  await fileDrag(host, "drop", ["/x/a.txt"]);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.shelf") || "[]").length === 1);
});

test("drags that end without a drop: leave, empty path lists, and a leave that never comes", async () => {
  const { page, host } = await openMain(fx, { handlers: { file_info: fileInfo } });
  await fileDrag(host, "enter", ["/x/a.txt"]);
  await fileDrag(host, "leave", []);
  await run(page, 449);
  assert.equal((await islandState(page)).mode, "expanded");
  await run(page, 1);
  assert.notEqual((await islandState(page)).mode, "expanded");

  await fileDrag(host, "enter", []);
  await fileDrag(host, "over", []);
  assert.notEqual((await islandState(page)).mode, "expanded");

  // The source vanishes: no leave, no drop. Away from the island it is held only while the drag moves.
  await fileDrag(host, "enter", ["/x/a.txt"]);
  await run(page, 4000);
  await fileDrag(host, "over", ["/x/a.txt"]);
  await run(page, 4999);
  assert.deepEqual([(await islandState(page)).lock, (await islandState(page)).mode], [1, "expanded"]);
  await run(page, 1 + 450);
  const s = await islandState(page);
  assert.deepEqual([s.lock, s.mode === "expanded"], [0, false]);
  assert.equal(await page.evaluate(() => document.querySelector("#island .drop-zone").className), "drop-zone");
});

test("a drag held still over the island keeps the drop zone; a step after a release opens it again", async () => {
  const { page, host } = await openMain(fx, { handlers: { file_info: fileInfo } });
  const zone = async () => {
    const s = await islandState(page);
    const cls = await page.evaluate(() => document.querySelector("#island .drop-zone").className);
    return [cls, s.lock, s.mode === "expanded"];
  };
  const OPEN = ["drop-zone on", 1, true];
  await host.emit("hover", true);
  await fileDrag(host, "enter", ["/x/a.txt"]);
  await fileDrag(host, "over", ["/x/a.txt"]);
  await run(page, 60_000);
  assert.deepEqual(await zone(), OPEN);

  // The pointer leaves without a drag step: released one quiet period later.
  await host.emit("hover", false);
  await run(page, 5000 + 450);
  assert.deepEqual(await zone(), ["drop-zone", 0, false]);

  // The same drag comes back: its next step opens the zone, and a drop still adds.
  await host.emit("hover", true);
  await fileDrag(host, "over", ["/x/a.txt"]);
  assert.deepEqual(await zone(), OPEN);
  await fileDrag(host, "drop", ["/x/a.txt"]);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.shelf") || "[]").length === 1);
  assert.deepEqual(await zone(), ["drop-zone", 0, true]);
});

test("dragging out takes the selection when the tile is in it, holds the island and ignores its own drag", async () => {
  const { page, host } = await openMain(fx, { handlers: { file_info: fileInfo } });
  await addPaths(page, ["/x/a.txt", "/x/b.txt", "/x/c.txt", "/x/d.txt"]);
  await islandDo(page, "expand", "shelf");
  const tile = (n) => `.panel-shelf .file:nth-child(${n})`;
  await page.click(tile(1));
  await page.click(tile(2), { modifiers: ["Control"] });
  await page.click(tile(3), { modifiers: ["Control"] });
  assert.deepEqual((await tiles(page)).map((t) => t.cls), ["sel", "sel", "sel", ""]);

  const dragFrom = async (n, dx) => {
    const box = await page.locator(tile(n)).boundingBox();
    await page.mouse.move(box.x + 30, box.y + 30);
    await page.mouse.down();
    await page.mouse.move(box.x + 30 + dx, box.y + 30);
    await page.mouse.up();
  };
  await dragFrom(2, 6);
  assert.deepEqual((await host.invokes("shelf_drag")).map((c) => c.args.paths), [["/x/d.txt", "/x/c.txt", "/x/b.txt"]]);
  assert.equal((await islandState(page)).lock, 1);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-shelf .file.dragging").length), 1);

  await fileDrag(host, "enter", ["/x/c.txt"]);
  await fileDrag(host, "drop", ["/x/c.txt"]);
  assert.equal((await islandState(page)).lock, 1);
  assert.equal((await host.invokes("file_info")).length, 1);

  await host.emit("shelf-drag-end", true);
  assert.equal((await islandState(page)).lock, 0);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-shelf .file.dragging").length), 0);

  // A press released before 6 px is a click, not a drag.
  await dragFrom(4, 5);
  assert.equal((await host.invokes("shelf_drag")).length, 1);

  await host.on("shelf_drag", { error: "drag failed" });
  await dragFrom(4, 10);
  await page.waitForFunction(() => document.querySelectorAll(".panel-shelf .file.dragging").length === 0);
  assert.deepEqual((await host.invokes("shelf_drag")).at(-1).args.paths, ["/x/a.txt"]);
  assert.equal((await islandState(page)).lock, 0);
});

test("a stored file gone since the last start shows faded and stays", async () => {
  const shelf = JSON.stringify([info("/x/gone.txt"), info("/x/here.txt")].map(({ path, name, ext, size, is_dir }) => ({ path, name, ext, size, is_dir })));
  const { page } = await openMain(fx, { handlers: { file_info: fileInfo }, storage: { "zarvel.shelf": shelf } });
  await islandDo(page, "expand", "shelf");
  await page.waitForFunction(() => document.querySelectorAll(".panel-shelf .file.missing").length === 1);
  assert.deepEqual((await tiles(page)).map((t) => [t.name, t.cls]), [["gone.txt", "missing"], ["here.txt", ""]]);
});

test("in the browser preview, dropped files get preview paths, are not stored, and cannot be dragged out", async () => {
  const { page, host } = await openMain(fx, { desktop: false });
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(["abc"], "photo.PNG", { type: "image/png" }));
    window.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt }));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: dt }));
  });
  assert.equal((await islandState(page)).mode, "expanded");
  await page.waitForFunction(() => document.querySelectorAll(".panel-shelf .file").length === 1);
  assert.equal(await page.evaluate(() => document.querySelector(".panel-shelf .file").title), "photo.PNG");
  assert.deepEqual(await stored(page), []);
  await page.dblclick(".panel-shelf .file");
  const box = await page.locator(".panel-shelf .file").boundingBox();
  await page.mouse.move(box.x + 30, box.y + 30);
  await page.mouse.down();
  await page.mouse.move(box.x + 50, box.y + 30);
  await page.mouse.up();
  await page.waitForFunction(async () => (await import("/js/island.js")).island.lock === 0);
  assert.equal(await page.evaluate(() => document.querySelectorAll(".panel-shelf .file.dragging").length), 0);
  void host;
});

test("a host thumbnail shows only when it is a plain image data URL", async () => {
  const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  const thumbs = { "/x/a.png": png, "/x/b.png": 'data:image/png;base64,AA"); background: url("http://127.0.0.1:9/x' };
  const { page } = await openMain(fx, { handlers: { file_info: async ({ paths }) => paths.map((p) => ({ ...info(p), thumb: thumbs[p] })) } });
  await addPaths(page, ["/x/a.png", "/x/b.png"]);
  await islandDo(page, "expand", "shelf");
  const shown = await page.evaluate(() => [...document.querySelectorAll(".panel-shelf .file-thumb")].map((t) => [!!t.querySelector("img")?.src.startsWith("data:image/png"), t.textContent]));
  assert.deepEqual(shown, [[false, "PNG"], [true, ""]]);
});
