// The DOM builder and the shared widgets, in the browser.
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";

const fx = frontend();
const PAYLOAD = `<img src="x" onerror="window.__pwned = (window.__pwned || 0) + 1">`;

async function openUi(opts = {}) {
  const env = await fx.open({ path: "/__fixtures__/ui.html", ...opts });
  await env.page.evaluate(async () => {
    window.util = await import("/js/util.js");
    window.ui = { ...(await import("/js/popup.js")), ...(await import("/js/sortable.js")), ...(await import("/js/pickers.js")) };
    window.store = await import("/js/store.js");
    window.layer = document.querySelector(".layer.expanded");
    window.log = [];
  });
  return env;
}

describe("outside text stays text", () => {
  test("in h, dropdown and pick menus a markup title is visible text and runs nothing", async () => {
    const { page } = await openUi();
    const out = await page.evaluate((payload) => {
      const { h } = util;
      const a = h("div.card", { title: payload, text: payload });
      const b = h("p", null, [payload, h("b", null, payload)]);
      const owner = ui.dropdown({ options: [["x", payload], ["y", "plain"]], value: "x", title: payload });
      layer.append(a, b, owner);
      const ownerTitle = owner.title;
      owner.click();
      const picked = document.querySelector(".dd-menu .dd-opt.sel .dd-label");
      return {
        texts: [a.textContent, b.textContent, owner.textContent, picked.textContent],
        title: a.getAttribute("title"),
        ownerTitle,
        images: document.querySelectorAll("img").length,
      };
    }, PAYLOAD);
    await page.clock.runFor(1000);
    assert.deepEqual(out.texts, [PAYLOAD, PAYLOAD + PAYLOAD, PAYLOAD, PAYLOAD]);
    assert.equal(out.title, PAYLOAD);
    assert.equal(out.ownerTitle, PAYLOAD);
    assert.equal(out.images, 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  });
});

describe("h", () => {
  test("builds tags, classes, attributes, listeners, styles and children", async () => {
    const { page } = await openUi();
    const out = await page.evaluate(() => {
      const { h } = util;
      let clicks = 0;
      const el = h(
        "button.btn.primary",
        { type: "button", disabled: false, hidden: null, "data-k": 3, autofocus: true, onclick: () => clicks++, style: { "--p": "40%", color: "red" } },
        ["a", null, false, 0, h("i"), ["b", ["c"]]],
      );
      el.click();
      const plain = h(".only-class");
      const html = h("span", { html: "<em>ours</em>" });
      return {
        outer: el.outerHTML,
        clicks,
        p: el.style.getPropertyValue("--p"),
        plain: plain.outerHTML,
        html: html.innerHTML,
      };
    });
    assert.equal(out.clicks, 1);
    assert.equal(out.p, "40%");
    assert.match(out.outer, /^<button class="btn primary" type="button" data-k="3" autofocus=""/);
    assert.ok(out.outer.endsWith(">a0<i></i>bc</button>"));
    assert.ok(!out.outer.includes("disabled") && !out.outer.includes("hidden"));
    assert.equal(out.plain, '<div class="only-class"></div>');
    assert.equal(out.html, "<em>ours</em>");
    const found = await page.evaluate(() => [util.$(".expanded").tagName, util.$$("div").length > 2]);
    assert.deepEqual(found, ["DIV", true]);
  });
});

describe("popup", () => {
  test("one at a time; the owner toggles it; it closes on outside press, Escape, scroll and bus events", async () => {
    const { page } = await openUi();
    const state = () =>
      page.evaluate(() => ({
        menus: document.querySelectorAll(".dd-menu").length,
        on: document.querySelectorAll(".dd-menu.on").length,
        ownerOpen: document.querySelector("#o1").classList.contains("open"),
        closes: window.log.length,
      }));
    await page.evaluate(() => {
      const o1 = util.h("button", { id: "o1", style: { width: "60px" } }, "one");
      const o2 = util.h("button", { id: "o2" }, "two");
      layer.append(o1, o2);
      window.open1 = () => ui.popup(o1, (m) => m.append("hello"), { onClose: () => log.push("closed") });
      window.menu = open1();
    });
    assert.equal(await page.evaluate(() => menu.classList.contains("narrow")), true);
    assert.equal(await page.evaluate(() => menu.parentElement === layer), true);
    await page.clock.runFor(20);
    assert.deepEqual(await state(), { menus: 1, on: 1, ownerOpen: true, closes: 0 });

    // a second open for the same owner closes it instead
    assert.equal(await page.evaluate(() => open1()), undefined);
    assert.deepEqual(await state(), { menus: 1, on: 0, ownerOpen: false, closes: 1 });
    await page.clock.runFor(180);
    assert.equal((await state()).menus, 0);

    const closers = [
      ["a press outside", () => document.querySelector("#o2").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }))],
      ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))],
      ["a scroll outside", () => document.dispatchEvent(new Event("scroll"))],
      ["collapsed", () => store.bus.emit("collapsed")],
      ["open-tab", () => store.bus.emit("open-tab", "media")],
    ];
    for (const [name, fire] of closers) {
      await page.evaluate(() => {
        window.log = [];
        window.menu = open1();
        // presses inside the menu and scrolls inside it keep it open
        menu.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
        menu.dispatchEvent(new Event("scroll"));
      });
      assert.equal(await page.evaluate(() => log.length), 0, name);
      await page.evaluate(fire);
      assert.deepEqual(await page.evaluate(() => log), ["closed"], name);
    }
  });

  test("is placed inside the layer below its owner", async () => {
    const { page } = await openUi();
    const style = await page.evaluate(() => {
      const o = util.h("button", { style: { position: "absolute", left: "600px", top: "60px", width: "100px", height: "30px" } }, "x");
      layer.append(o);
      const m = ui.popup(o, (m) => m.append(util.h("div", { style: { height: "100px" } })), { width: 200 });
      return { left: m.style.left, top: m.style.top, width: m.style.width, max: m.style.maxHeight };
    });
    assert.deepEqual(style, { left: "432px", top: "94px", width: "200px", max: "188px" });
  });
});

describe("dropdown", () => {
  test("picks, repaints, and calls onChange only for a different value", async () => {
    const { page } = await openUi();
    await page.evaluate(() => {
      window.dd = ui.dropdown({
        options: [["a", "Alpha"], [2, "Two"], ["c", "Gamma"]],
        value: "2",
        cls: "wide  tall",
        onChange: (v) => log.push(v),
      });
      layer.append(dd);
    });
    const label = () => page.evaluate(() => dd.querySelector(".dd-text").textContent);
    assert.equal(await label(), "Two"); // values compared as text
    assert.equal(await page.evaluate(() => dd.className), "dd wide tall");

    await page.evaluate(() => dd.click());
    assert.equal(await page.evaluate(() => document.querySelector(".dd-opt.sel .dd-label").textContent), "Two");
    await page.evaluate(() => document.querySelectorAll(".dd-opt")[1].click()); // the current one
    assert.deepEqual(await page.evaluate(() => log), []);
    assert.equal(await page.evaluate(() => dd.classList.contains("open")), false, "picking closes the menu");

    await page.evaluate(() => dd.click());
    await page.evaluate(() => dd.click()); // a click on an open dropdown closes it
    assert.equal(await page.evaluate(() => dd.classList.contains("open")), false);

    await page.evaluate(() => dd.click());
    await page.evaluate(() => [...document.querySelectorAll(".dd-menu")].at(-1).querySelectorAll(".dd-opt")[2].click());
    assert.deepEqual(await page.evaluate(() => log), ["c"]);
    assert.equal(await label(), "Gamma");

    // setting the value repaints without onChange
    await page.evaluate(() => (dd.value = "a"));
    assert.equal(await label(), "Alpha");
    assert.deepEqual(await page.evaluate(() => [dd.value, log.length]), ["a", 1]);
  });

  test("arrow keys step through the options and stop at the ends; an unknown value shows the first", async () => {
    const { page } = await openUi();
    const out = await page.evaluate(() => {
      const dd = ui.dropdown({ options: [["a", "Alpha"], ["b", "Beta"]], value: "zzz", onChange: (v) => log.push(v) });
      layer.append(dd);
      const key = (k) => dd.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
      const shown = [dd.textContent];
      key("ArrowDown");
      shown.push(dd.textContent);
      key("ArrowDown");
      key("ArrowDown");
      key("ArrowUp");
      key("ArrowUp");
      dd.setOptions([["x", "Ex"]]);
      shown.push(dd.textContent);
      return { shown, log };
    });
    assert.deepEqual(out.shown, ["Alpha", "Alpha", "Ex"]);
    assert.deepEqual(out.log, ["a", "b", "a"]);
  });
});

describe("sortable", () => {
  async function list(page) {
    await page.evaluate(() => {
      window.island = null;
      const box = util.h("div.list", null, ["a", "b", "c", "d"].map((k) => util.h("div.row", { "data-key": k }, [k, util.h("button.rm", null, "x")])));
      layer.append(box);
      window.clicks = 0;
      box.addEventListener("click", () => clicks++);
      ui.sortable(box, { item: ".row", ignore: ".rm", onSort: (keys, moved) => log.push([keys, moved]) });
    });
  }
  const center = (page, sel) => page.locator(sel).evaluate((el) => {
    const r = el.getBoundingClientRect();
    return { x: el.matches(".rm") ? r.left + r.width / 2 : r.left + 300, y: r.top + r.height / 2 };
  });

  test("a press without moving 6 px is an ordinary click and sends nothing", async () => {
    const { page, host } = await openUi();
    await list(page);
    const a = await center(page, '[data-key="a"]');
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(a.x + 3, a.y + 4); // 5 px
    await page.mouse.up();
    assert.equal(await page.evaluate(() => clicks), 1);
    assert.deepEqual(await host.invokes("set_drag_capture"), []);
    assert.deepEqual(await page.evaluate(() => log), []);
  });

  test("a drag reorders, captures the pointer once, holds the island open and swallows its click", async () => {
    const { page, host } = await openUi();
    await list(page);
    const a = await center(page, '[data-key="a"]');
    const c = await center(page, '[data-key="c"]');
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(a.x, a.y + 8);
    const during = await page.evaluate(async () => {
      const { island } = await import("/js/island.js");
      return { lock: island.lock, sorting: document.querySelector('[data-key="a"]').classList.contains("sorting") };
    });
    assert.deepEqual(during, { lock: 1, sorting: true });
    await page.mouse.move(c.x, c.y, { steps: 4 });
    await page.clock.runFor(200);
    await page.mouse.move(c.x, c.y + 2);
    await page.mouse.up();
    await page.clock.runFor(1);

    const [[keys, moved]] = await page.evaluate(() => log);
    assert.deepEqual(keys, ["b", "c", "a", "d"]);
    assert.equal(moved, "a");
    assert.equal(await page.evaluate(() => clicks), 0, "the release's click is swallowed");
    const captures = (await host.invokes("set_drag_capture")).map((i) => i.args.on);
    assert.deepEqual(captures, [true, false]);
    const after = await page.evaluate(async () => (await import("/js/island.js")).island.lock);
    assert.equal(after, 0);

    // the next click is an ordinary click again
    await page.mouse.click(a.x, a.y);
    assert.equal(await page.evaluate(() => clicks), 1);
  });

  test("presses on ignored parts never start a drag", async () => {
    const { page, host } = await openUi();
    await list(page);
    const rm = await center(page, '[data-key="a"] .rm');
    await page.mouse.move(rm.x, rm.y);
    await page.mouse.down();
    await page.mouse.move(rm.x, rm.y + 60, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual(await host.invokes("set_drag_capture"), []);
  });
});

describe("pickers", () => {
  test("timePicker normalises, reports HH:MM and sets without reporting", async () => {
    const { page } = await openUi();
    const out = await page.evaluate(() => {
      const tp = ui.timePicker({ value: "7:5", onChange: (v) => log.push(v), cls: "x" });
      layer.append(tp);
      const first = tp.value;
      const [hour] = tp.querySelectorAll(".tp-part");
      hour.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
      tp.value = "25:99";
      return { first, then: tp.value, log, cls: tp.className, titles: [...tp.querySelectorAll(".dd")].map((d) => d.title) };
    });
    assert.deepEqual(out, { first: "07:05", then: "23:59", log: ["08:05"], cls: "tp x", titles: ["Hour", "Minute"] });
  });

  test("the hour and minute buttons lose their tooltip while their list is open, as it would cover the list", async () => {
    const { page } = await openUi();
    const out = await page.evaluate(() => {
      const tp = ui.timePicker({ value: "07:05" });
      layer.append(tp);
      return [...tp.querySelectorAll(".tp-part")].map((part) => {
        part.click();
        const open = part.getAttribute("title");
        ui.closeMenus();
        return [open, part.getAttribute("title")];
      });
    });
    assert.deepEqual(out, [[null, "Hour"], [null, "Minute"]]);
  });

  test("datePicker across the end of daylight saving time", async () => {
    const { page } = await openUi({ timezoneId: "America/New_York", clock: { time: "2026-11-01T04:30:00Z" } }); // 00:30 local
    await page.evaluate(() => {
      window.dp = ui.datePicker({ value: new Date(), onChange: (d) => log.push([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours()]) });
      layer.append(dp);
    });
    const text = () => page.evaluate(() => dp.textContent);
    assert.equal(await text(), "Today");
    await page.evaluate(() => dp.click());
    const grid = await page.evaluate(() => ({
      title: document.querySelector(".cal-title").textContent,
      days: [...document.querySelectorAll(".cal-d:not(.out)")].map((b) => b.textContent),
      times: [...document.querySelectorAll(".cal-d")].map((b) => new Date(Number(b.dataset.time)).getHours()),
      sel: document.querySelector(".cal-d.sel").textContent,
      today: document.querySelector(".cal-d.today").textContent,
      wide: document.querySelector(".dd-menu").classList.contains("cal"),
    }));
    assert.equal(grid.title, "November 2026");
    assert.deepEqual(grid.days, Array.from({ length: 30 }, (_, i) => String(i + 1)));
    assert.ok(grid.times.every((h) => h === 0));
    assert.deepEqual([grid.sel, grid.today, grid.wide], ["1", "1", true]);

    // The chips step 24 hours from now: at 00:30 on the 25-hour day, "Tomorrow" is still today.
    const chip = (name) => page.evaluate((n) => [...document.querySelectorAll(".cal-chip")].find((b) => b.textContent === n).click(), name);
    await chip("Tomorrow");
    assert.deepEqual(await page.evaluate(() => log), [[2026, 10, 1, 0]]);
    assert.equal(await text(), "Today");
    await page.evaluate(() => dp.click());
    await chip("In a week");
    assert.deepEqual(await page.evaluate(() => log.at(-1)), [2026, 10, 7, 0]);
    assert.equal(await text(), "Sat, Nov 7");

    // the arrows move the shown month; a day chooses that date
    await page.evaluate(() => dp.click());
    await page.evaluate(() => document.querySelector(".cal-nav.next").click());
    assert.equal(await page.evaluate(() => document.querySelector(".cal-title").textContent), "December 2026");
    await page.evaluate(() => [...document.querySelectorAll(".cal-d:not(.out)")].find((b) => b.textContent === "31").click());
    assert.deepEqual(await page.evaluate(() => log.at(-1)), [2026, 11, 31, 0]);
    assert.equal(await text(), "Thu, Dec 31");

    // setting the value moves it to midnight without reporting; reading gives a copy
    const read = await page.evaluate(() => {
      dp.value = new Date(2027, 0, 5, 15, 45);
      const v = dp.value;
      v.setFullYear(1999);
      return [dp.value.getHours(), dp.value.getFullYear(), dp.textContent, log.length];
    });
    assert.deepEqual(read, [0, 2027, "Tue, Jan 5, 2027", 3]);
  });
});

describe("flip", () => {
  test("animates only the children that moved", async () => {
    const { page } = await openUi();
    const moved = await page.evaluate(() => {
      const box = util.h("div", null, ["a", "b", "c"].map((k) => util.h("div.row", { "data-key": k }, k)));
      box.append(util.h("div.row", null, "unkeyed"));
      layer.append(box);
      ui.flip(box, () => box.prepend(box.children[1]));
      return [...box.children].map((el) => `${el.textContent}:${el.getAnimations().length}`);
    });
    assert.deepEqual(moved, ["b:1", "a:1", "c:0", "unkeyed:0"]);
  });
});
