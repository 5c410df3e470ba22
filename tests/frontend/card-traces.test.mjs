// What a card that comes and goes leaves behind. The web process keeps, for good, a share of each
// restyle of the elements under the pill; with a notification every few seconds that grew it by
// hundreds of MiB an hour. So a card restyles only the pill and its own few boxes drawn from its
// geometry.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run, transitionsDone } from "./main.helpers.mjs";

const fx = frontend();

const NOTIF = { id: 7, app: "Chat", title: "Anna", body: "See you" };

test("a card's size and corners reach the boxes drawn from them and no element below them", async () => {
  const { page, host, errors } = await openMain(fx);
  await host.emit("notif", NOTIF);
  await run(page, 50);
  await transitionsDone(page);
  const seen = await page.evaluate(() => {
    const island = document.getElementById("island");
    const own = getComputedStyle(island);
    const following = (name) =>
      [...island.querySelectorAll("*")]
        .filter((el) => getComputedStyle(el).getPropertyValue(name) === own.getPropertyValue(name))
        .map((el) => el.className);
    const style = (sel) => getComputedStyle(document.querySelector("#island " + sel));
    return {
      "--w": following("--w"),
      "--r": following("--r"),
      island: ["--w", "--r", "--sh"].map((k) => own.getPropertyValue(k)),
      drawn: [style(".layer.activity").width, style(".body").borderBottomLeftRadius, style(".glow").borderBottomRightRadius,
        style(".shoulder.l").width],
    };
  });
  assert.deepEqual(seen, {
    "--w": [],
    "--r": ["aurora", "glow", "shoulder l", "shoulder r", "body"],
    island: ["420px", "24px", "12px"],
    drawn: ["420px", "24px", "24px", "12px"],
  });
  assert.deepEqual(errors, []);
});
