// Opens one of the tool panels (misc, timer, to-do, notes, calculator) in the real page with the
// fake host, its feature switched on and the island held open on its tab (so the panel keeps
// ticking while the fake clock runs).

import { openMain } from "./main.helpers.mjs";

export async function openPanel(fx, id, opts = {}) {
  const env = await openMain(fx, opts);
  await showPanel(env.page, id);
  return env;
}

export async function showPanel(page, id) {
  await page.evaluate(async (tab) => {
    const { setFeature, featureOn } = await import("/js/store.js");
    if (!featureOn(tab)) setFeature(tab, true);
    (await import("/js/island.js")).openSticky(tab);
  }, id);
  await page.locator(`.panel-${id}.on`).waitFor();
}

// Reloads the page on the same storage (what survives a restart) and shows the panel again.
export async function reloadPanel(page, id) {
  await page.reload();
  await showPanel(page, id);
}
