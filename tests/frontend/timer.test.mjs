// The Timer panel in the page on the fake clock: a preset countdown runs down, rings its alarm
// card and stops at 00:00; one that ended while the program was closed rings right after start;
// the Pomodoro's steppers keep their limits and its dots count completed focus phases; the mode
// and the running timers survive a reload.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { run, current } from "./main.helpers.mjs";
import { openPanel, reloadPanel } from "./tool-panels.helpers.mjs";

const fx = frontend();
const T0 = new Date("2026-03-04T10:00:00").getTime();

const face = (page) =>
  page.evaluate(() => {
    const q = (s) => document.querySelector(".panel-timer " + s);
    return { time: q(".tm-time").textContent, sub: q(".tm-sub").textContent, start: q(".tm-start").textContent };
  });
const chip = (page, text) => page.locator(".tm-chip", { hasText: new RegExp("^" + text + "$") });

test("a preset countdown runs, pauses, resumes and rings when it ends", async () => {
  const { page, errors } = await openPanel(fx, "timer");
  await chip(page, "1 min").click();
  assert.deepEqual(await face(page), { time: "01:00", sub: "Timer", start: "Start" });
  await page.locator(".tm-start").click();
  await run(page, 20_000);
  assert.deepEqual(await face(page), { time: "00:40", sub: "Running", start: "Pause" });
  await page.locator(".tm-start").click();
  await run(page, 60_000);
  assert.deepEqual(await face(page), { time: "00:40", sub: "Paused", start: "Resume" });
  await page.locator(".tm-start").click();
  await run(page, 40_250);
  assert.equal((await current(page))?.key, "alarm");
  assert.deepEqual(await face(page), { time: "00:00", sub: "Timer", start: "Start" });
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.settings")).lastCountdown), 60);
  assert.deepEqual(errors, []);
});

test("a countdown that ended while the program was closed rings right after start", async () => {
  const countdown = { total: 60_000, remaining: 60_000, endAt: T0 - 4 * 60_000, running: true };
  const { page } = await openPanel(fx, "timer", { storage: { "zarvel.countdown": JSON.stringify(countdown) } });
  await run(page, 250);
  assert.deepEqual(await current(page), { key: "alarm", title: "Timer done ⏰", sub: "01:00 is up · click to dismiss", sticky: true });
  assert.equal((await face(page)).time, "00:00");
});

test("the Pomodoro steppers stop at their limits and change only a stopped phase", async () => {
  const { page } = await openPanel(fx, "timer");
  await page.locator(".tm-mode button", { hasText: "Pomodoro" }).click();
  const minus = page.locator('[data-key="focusMin"] .tm-minus');
  const plus = page.locator('[data-key="breakMin"] .tm-plus');
  for (let i = 0; i < 6; i++) await minus.click();
  for (let i = 0; i < 30; i++) await plus.click();
  assert.deepEqual(await page.locator(".tm-val").allTextContents(), ["5 min", "30 min"]);
  assert.equal((await face(page)).time, "05:00");
  await page.locator(".tm-start").click();
  await page.locator('[data-key="focusMin"] .tm-plus').click();
  await run(page, 1000);
  assert.equal((await face(page)).time, "04:59", "the running phase keeps its length");
  await page.locator(".tm-start").click();
  await page.locator(".tm-reset").click();
  assert.equal((await face(page)).time, "10:00");
});

test("four completed focus phases light all dots in the long break; the mode and a running phase survive a reload", async () => {
  const { page } = await openPanel(fx, "timer");
  await page.locator(".tm-mode button", { hasText: "Pomodoro" }).click();
  await page.locator(".tm-start").click();
  const lit = () => page.locator(".tm-dot.on").count();
  for (let focus = 1; focus <= 4; focus++) {
    await run(page, 25 * 60_000 + 250);
    if (focus < 4) await run(page, 5 * 60_000 + 250);
  }
  assert.deepEqual(await face(page), { time: "15:00", sub: "Long break", start: "Pause" });
  assert.equal(await lit(), 4);
  assert.equal(await page.locator(".tm-done").textContent(), "4 sessions done");
  await run(page, 15 * 60_000 + 250);
  assert.equal((await face(page)).sub, "Focus");
  assert.equal(await lit(), 0);

  await run(page, 60_000);
  await reloadPanel(page, "timer");
  const after = await face(page);
  assert.deepEqual({ ...after, time: after.time.slice(0, 3) }, { time: "23:", sub: "Focus", start: "Pause" });
  await page.locator(".tm-skip").click();
  assert.deepEqual(await face(page), { time: "05:00", sub: "Break", start: "Pause" });
  assert.equal(await page.locator(".tm-done").textContent(), "4 sessions done", "a skipped focus counts nothing");
});
