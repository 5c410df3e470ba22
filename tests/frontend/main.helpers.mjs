// Helpers shared by the tests of the start-up module, its event reactions and the panel view:
// open the real page with the fake host, and read what the activity cards showed.

// Opens frontend/index.html. The greeting is marked as done unless `greet` is set, so that it
// does not take the card slot in tests about other cards.
export async function openMain(fx, { greet = false, session = {}, ...opts } = {}) {
  const options = { path: "/", session: greet ? session : { "zarvel.greeted": "1", ...session }, ...opts };
  let env;
  try {
    env = await fx.open(options);
  } catch (e) {
    // On a busy machine the fake clock can pass its start time before it is paused there;
    // a second try starts from a fresh context.
    if (!/fast-forward to the past/.test(String(e))) throw e;
    env = await fx.open(options);
  }
  // Outside the program the bridge loads the preview on its own, in real time: let it be in
  // place (and its answer to app_ready on the fake clock) before a test moves that clock.
  if (opts.desktop === false) await env.page.evaluate(() => import("/js/preview.js"));
  await watchCards(env.page);
  return env;
}

// Records every card drawn in the island as {key, title, sub, right, cls}, in order.
export async function watchCards(page) {
  await page.evaluate(async () => {
    const { currentActivity } = await import("/js/activity.js");
    window.__cards = [];
    const act = document.querySelector("#island .layer.activity .act");
    new MutationObserver(() => {
      const c = currentActivity();
      if (!c) return;
      window.__cards.push({
        key: c.key,
        title: act.querySelector(".act-title")?.textContent ?? null,
        sub: act.querySelector(".act-sub")?.textContent ?? null,
        right: act.querySelector(".act-right")?.textContent ?? null,
        cls: act.className,
      });
    }).observe(act, { childList: true });
  });
}

export const cards = (page) => page.evaluate(() => window.__cards.slice());
export const clearCards = (page) => page.evaluate(() => void (window.__cards.length = 0));
export const cardKeys = async (page) => (await cards(page)).map((c) => c.key);

export function current(page) {
  return page.evaluate(async () => {
    const { currentActivity } = await import("/js/activity.js");
    const c = currentActivity();
    return c ? { key: c.key, title: c.title, sub: c.sub, sticky: !!c.sticky } : null;
  });
}

export function storeState(page, field) {
  return page.evaluate(async (f) => (await import("/js/store.js")).state[f], field);
}

export function islandState(page) {
  return page.evaluate(async () => ({ ...(await import("/js/island.js")).island }));
}

export function setSettings(page, values) {
  return page.evaluate(async (v) => {
    const { setSetting } = await import("/js/store.js");
    for (const [k, val] of Object.entries(v)) setSetting(k, val);
  }, values);
}

export const run = (page, ms) => page.clock.runFor(ms);

// Waits until no CSS transition runs in the island or the menu (they run on real time, not on
// the fake clock) and the layer that came in has settled, so that boxes and classes are final.
export function transitionsDone(page) {
  return page.waitForFunction(
    () =>
      [document.getElementById("island"), document.getElementById("ctx")].every((el) =>
        el.getAnimations({ subtree: true }).every((a) => !(a instanceof CSSTransition)),
      ) && !document.querySelector("#island .layer.on:not(.settled)"),
  );
}

// For each element of `selector`, whether it has an entry animation (list rows fade in when a
// view is shown and stay still when a list repaints on its own).
export function fadesIn(page, selector) {
  return page.$$eval(selector, (els) => els.map((e) => getComputedStyle(e).animationName !== "none"));
}

// A part of the page as painted, read from a screenshot: rgb(x, y) is the pixel at x, y of `clip`
// as [r, g, b].
export async function pixels(page, clip) {
  const png = await page.screenshot({ clip });
  const { width, height, data } = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    [c.width, c.height] = [img.width, img.height];
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return { width: c.width, height: c.height, data: [...g.getImageData(0, 0, c.width, c.height).data] };
  }, png.toString("base64"));
  return { width, height, rgb: (x, y) => data.slice((y * width + x) * 4, (y * width + x) * 4 + 3) };
}

// Opens frontend/index.html zoomed as WebKit zooms the program's page, by the desktop's font
// resolution over 96 (1.25 at 120 dpi), in a window grown by the same factor.
export async function openZoomed(fx, zoom, opts = {}) {
  const env = await openMain(fx, { ...opts, viewport: { width: 720 * zoom, height: 440 * zoom } });
  await env.page.evaluate((z) => (document.documentElement.style.zoom = z), zoom);
  return env;
}

// A hairline lifts what lies under it by about 17 levels; half of that is still a line.
const HAIRLINE_SEEN = 8;

// Which of the device rows from two above `row` to two below it are drawn apart from the row
// three above, in their mean colour between x `left` and `right` (whole pixels): a hairline at
// `row` over an even ground gives [row].
export async function rowsDrawn(page, { left, right, row }) {
  const clip = { x: left, y: row - 3, width: right - left, height: 6 };
  const { width, rgb } = await pixels(page, clip);
  const mean = (y) => [0, 1, 2].map((c) => Array.from({ length: width }, (_, x) => rgb(x, y)[c]).reduce((a, b) => a + b) / width);
  const ground = mean(0);
  return [1, 2, 3, 4, 5].filter((y) => mean(y).some((v, c) => Math.abs(v - ground[c]) > HAIRLINE_SEEN)).map((y) => clip.y + y);
}
