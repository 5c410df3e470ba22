// The cards of failed actions on the real page with the fake host: each failure, wherever it is
// started, shows once, under the title of the action that failed, with the host's own text, whole,
// and the "x" drawing, and leaves no unhandled rejection behind. Whatever opens a link, a file or a
// program fails in one way, also when the host tells of the failure only after it answered.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, cards, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();

const islandDo = (page, fn, arg) => page.evaluate(async ([f, a]) => (await import("/js/island.js"))[f](a), [fn, arg]);
const FILE = { path: "/x/a.txt", name: "a.txt", ext: "txt", size: 9, is_dir: false, exists: true, thumb: null };

// The island's current card as drawn: what the icon box holds, the text lines, and whether the
// reason shows whole (cut off neither at the side nor below).
const drawn = (page) =>
  page.evaluate(() => {
    const act = document.querySelector("#island .layer.activity .act");
    const box = act.querySelector(".act-icon");
    const sub = act.querySelector(".act-sub");
    return {
      icon: box.querySelector("svg") ? "drawing" : box.textContent,
      title: act.querySelector(".act-title")?.textContent ?? null,
      sub: sub?.textContent ?? null,
      whole: !sub || (sub.scrollWidth <= sub.clientWidth && sub.scrollHeight <= sub.clientHeight),
    };
  });

const openPanel = (page, id) => islandDo(page, "expand", id);

async function dragTileOut(page) {
  await islandDo(page, "expand", "shelf");
  // The panel grows on real time: the tile is where the pointer goes only once it has.
  await transitionsDone(page);
  const box = await page.locator(".panel-shelf .file").first().boundingBox();
  await page.mouse.move(box.x + 30, box.y + 30);
  await page.mouse.down();
  await page.mouse.move(box.x + 40, box.y + 30);
  await page.mouse.up();
}

// A button of the card a finished download shows, or of the card a saved picture shows.
const onDownloadCard = (action) => async (page) => {
  await page.evaluate(() => window.__fakeHost.emit("download-done", { name: "a.txt", path: "/x/a.txt" }));
  await page.evaluate((a) => document.querySelector(`#island .act [data-act="${a}"]`).click(), action);
};
const onSavedImageCard = (action) => async (page) => {
  await page.evaluate(async () => (await import("/js/panels/clip.js")).default.saveImage({ id: 1, at: Date.now() }));
  await page.evaluate((a) => document.querySelector(`#island .act [data-act="${a}"]`).click(), action);
};
const shelfWithFile = (page) => page.evaluate(async () => (await import("/js/panels/shelf.js")).addPaths(["/x/a.txt"]));

const CASES = [
  {
    name: "clipboard copy",
    rules: { clip_set: { error: "clipboard busy" } },
    act: (page) => page.evaluate(async () => (await import("/js/panels/clip.js")).default.copy({ type: "text", text: "a" })),
    want: ["clip-err", "Couldn't copy", "clipboard busy"],
  },
  {
    name: "clipboard image save, from the open panel",
    rules: { clip_save_image: { error: "image is no longer in memory" } },
    act: async (page) => {
      await islandDo(page, "expand", "clip");
      await page.evaluate(async () => (await import("/js/panels/clip.js")).default.saveImage({ id: 1, at: Date.now() }));
    },
    want: ["clip-err", "Couldn't save image", "image is no longer in memory"],
  },
  {
    name: "shelf file picker, from the open panel",
    rules: { pick_files: { error: "no file chooser" } },
    act: async (page) => {
      await islandDo(page, "expand", "shelf");
      await page.locator(".panel-shelf .shelf > .row .btn", { hasText: "Add files" }).click();
    },
    want: ["shelf-err", "Couldn't open file picker", "no file chooser"],
  },
  {
    name: "shelf drag out, from the open panel",
    rules: { file_info: { reply: [FILE] }, shelf_drag: { error: "drag refused" } },
    setup: shelfWithFile,
    act: dragTileOut,
    want: ["shelf-err", "Can't drag out", "drag refused"],
  },
  {
    name: "file info for the download card's Add to Shelf",
    rules: { file_info: { error: "no such file" } },
    act: onDownloadCard("shelf"),
    want: ["shelf-err", "Couldn't add to Shelf", "no such file"],
  },
  {
    name: "file info for the saved image card's Add to Shelf",
    rules: { clip_save_image: { reply: "/x/a.png" }, file_info: { error: "no such file" } },
    act: onSavedImageCard("shelf"),
    want: ["shelf-err", "Couldn't add to Shelf", "no such file"],
  },
  {
    name: "file info for the picked files, from the open panel",
    rules: { pick_files: { reply: ["/x/a.txt"] }, file_info: { error: "no such file" } },
    act: async (page) => {
      await islandDo(page, "expand", "shelf");
      await page.locator(".panel-shelf .shelf > .row .btn", { hasText: "Add files" }).click();
    },
    want: ["shelf-err", "Couldn't add to Shelf", "no such file"],
  },
  {
    name: "a Quick Launch shortcut, with a reason longer than a line",
    rules: { launch_app: { error: 'xdg-open failed (exit code 4) to open "https://example.org/docs/getting-started"' } },
    act: (page) => page.evaluate(async () =>
      (await import("/js/panels/apps.js")).launchApp({ name: "Docs", target: "https://example.org/docs/getting-started" })),
    want: ["launch", "Couldn't open Docs", 'xdg-open failed (exit code 4) to open "https://example.org/docs/getting-started"'],
  },
  {
    name: "Join Discord in Settings",
    rules: { open_url: { error: 'No app is installed that opens "https://discord.gg/zarvel-notch"' } },
    act: async (page) => {
      await openPanel(page, "settings");
      await page.locator(".discord-btn").click();
    },
    want: ["launch", "Couldn't open Discord", 'No app is installed that opens "https://discord.gg/zarvel-notch"'],
  },
  {
    name: "the download card's Open",
    rules: { open_path: { error: "No such file or directory" } },
    act: onDownloadCard("open"),
    want: ["launch", "Couldn't open a.txt", "No such file or directory"],
  },
  {
    name: "the saved image card's Open",
    rules: { clip_save_image: { reply: "/x/a.png" }, open_path: { error: "No such file or directory" } },
    act: onSavedImageCard("open"),
    want: ["launch", "Couldn't open a.png", "No such file or directory"],
  },
  {
    name: "a shelf file opened with a double click, from the open panel",
    rules: { file_info: { reply: [FILE] }, open_path: { error: "No such file or directory" } },
    setup: shelfWithFile,
    act: async (page) => {
      await openPanel(page, "shelf");
      await page.locator(".panel-shelf .file").first().dblclick();
    },
    want: ["launch", "Couldn't open a.txt", "No such file or directory"],
  },
  {
    name: "a shelf file shown in its folder, from the open panel",
    rules: { file_info: { reply: [FILE] }, reveal_path: { error: "No such file or directory" } },
    setup: shelfWithFile,
    act: async (page) => {
      await openPanel(page, "shelf");
      await page.locator(".panel-shelf .file").first().click({ button: "right" });
    },
    want: ["launch", "Couldn't open the folder of a.txt", "No such file or directory"],
  },
  {
    name: "meeting shortcut",
    rules: { meeting_action: { error: "meeting window not found" } },
    act: (page) => page.evaluate(async () => (await import("/js/panels/system.js")).meetingAction("Zoom", "end")),
    want: ["meet-err", "Failed", "meeting window not found"],
  },
];

test("a failed action shows one card with the x drawing, its own title and the host's text", async (t) => {
  for (const c of CASES) {
    await t.test(c.name, async () => {
      const { page, errors } = await openMain(fx, { rules: c.rules });
      if (c.setup) await c.setup(page);
      await page.evaluate(() => void (window.__cards.length = 0));
      await c.act(page);
      const [key, title, sub] = c.want;
      await page.waitForFunction((k) => window.__cards.some((x) => x.key === k), key);
      assert.deepEqual((await cards(page)).filter((x) => x.key === key).map((x) => [x.title, x.sub]), [[title, sub]]);
      assert.deepEqual(await drawn(page), { icon: "drawing", title, sub, whole: true });
      assert.deepEqual(errors, []);
    });
  }
});

// The host answers an open once its opener has had a few seconds; an opener that fails later is
// told of by the event "open-failed", named by what the page asked to open.
const LATE = [
  {
    name: "a Quick Launch link: its Opening card becomes the failure",
    act: (page) => page.evaluate(async () =>
      (await import("/js/panels/apps.js")).launchApp({ name: "Example", target: "https://example.org" })),
    asked: "launch_app",
    opened: "Opening Example",
    target: "https://example.org",
    want: ["launch", "Couldn't open Example"],
  },
  {
    name: "Join Discord in Settings",
    act: async (page) => {
      await openPanel(page, "settings");
      await page.locator(".discord-btn").click();
    },
    asked: "open_url",
    target: "https://discord.gg/zarvel-notch",
    want: ["launch", "Couldn't open Discord"],
  },
  {
    name: "the download card's Open",
    act: async (page) => {
      await page.evaluate(() => window.__fakeHost.emit("download-done", { name: "a.xyz", path: "/x/a.xyz" }));
      await page.evaluate(() => document.querySelector('#island .act [data-act="open"]').click());
    },
    asked: "open_path",
    target: "/x/a.xyz",
    want: ["launch", "Couldn't open a.xyz"],
  },
];

test("a failure told after the host's answer shows the same card", async (t) => {
  const error = 'xdg-open failed (exit code 4) to open "https://example.org"';
  for (const c of LATE) {
    await t.test(c.name, async () => {
      const { page, host, errors } = await openMain(fx);
      await page.evaluate(() => void (window.__cards.length = 0));
      await c.act(page);
      await page.waitForFunction((cmd) => window.__fakeHost.invokes().some((i) => i.cmd === cmd), c.asked);
      if (c.opened) await page.waitForFunction((title) => window.__cards.some((x) => x.title === title), c.opened);
      await host.emit("open-failed", { target: c.target, error });
      const [key, title] = c.want;
      await page.waitForFunction(([k, t]) => window.__cards.some((x) => x.key === k && x.title === t), [key, title]);
      assert.deepEqual(await drawn(page), { icon: "drawing", title, sub: error, whole: true });
      assert.deepEqual(errors, []);
    });
  }
});
