// Screen time on the real page with the fake host's "sys" samples and the fake clock: the
// first sample counts 1 s, a late one at most 5 s, the feature off or the island's own window
// active counts nothing (but still moves the mark), and the counts are stored within 30 s.
import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run } from "./main.helpers.mjs";

const fx = frontend();

test("counting from the system samples", async () => {
  const { page, host } = await openMain(fx, {
    storage: { "zarvel.settings": JSON.stringify({ city: "", features: { stats: true } }) },
  });
  const today = () => page.evaluate(async () => {
    const { data, dayKey } = await import("/js/services/stats.js");
    return data[dayKey()] || {};
  });
  const sample = (over) => host.emit("sys", { app: "code", app_path: "/usr/bin/code", idle_secs: 0, ...over });

  await sample();
  await run(page, 20_000);
  await sample();
  await run(page, 1_000);
  await sample({ idle_secs: 181 });
  await run(page, 2_000);
  await sample({ app: "ZARVEL-NOTCH" });
  assert.deepEqual(await today(), { code: 6 });

  // The island's window active (opened from the keyboard): the app behind it gets no time.
  await page.evaluate(() => dispatchEvent(new FocusEvent("focus")));
  await run(page, 1_000);
  await sample();
  await page.evaluate(() => dispatchEvent(new FocusEvent("blur")));
  await run(page, 1_000);
  await sample();
  assert.deepEqual(await today(), { code: 7 });

  await page.evaluate(async () => (await import("/js/store.js")).setFeature("stats", false));
  await run(page, 1_000);
  await sample();
  await page.evaluate(async () => (await import("/js/store.js")).setFeature("stats", true));
  await run(page, 30_000);
  await sample();
  assert.deepEqual(await today(), { code: 12 }, "the gap while off is not credited beyond 5 s");

  await run(page, 30_000);
  const stored = await page.evaluate(() => [localStorage.getItem("zarvel.appStats"), localStorage.getItem("zarvel.appStatsPaths")]);
  assert.deepEqual(Object.values(JSON.parse(stored[0])), [{ code: 12 }]);
  assert.deepEqual(JSON.parse(stored[1]), { code: "/usr/bin/code" });
});
