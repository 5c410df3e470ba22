// The Calculator panel in the page: typing with the live preview, the keypad continuing from or
// starting anew after "=", errors in red that leave the field and history alone, backspace over
// names, and the history and last answer kept across a reload.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openPanel, reloadPanel } from "./tool-panels.helpers.mjs";

const fx = frontend();

const field = (page) => page.locator(".calc-expr");
const result = (page) => page.locator(".calc-result");
const key = (page, k) => page.locator(`.calc-key[data-key="${k}"]`);
const historyRows = (page) => page.locator(".calc-row").evaluateAll((rows) => rows.map((r) => r.children[0].textContent + " " + r.children[1].textContent));

test("typing previews, = keeps the result and a key either continues from it or starts anew", async () => {
  const { page, errors } = await openPanel(fx, "calc");
  await field(page).fill("2pi");
  assert.equal(await result(page).textContent(), "= 6.2831853072");
  assert.match(await result(page).getAttribute("class"), /preview/);
  await field(page).press("Enter");
  assert.equal(await field(page).inputValue(), "6.2831853071796");
  assert.match(await result(page).getAttribute("class"), /done/);

  await field(page).fill("1/3");
  await key(page, "=").click();
  assert.equal(await field(page).inputValue(), "0.33333333333333");
  await key(page, "+").click();
  await key(page, "1").click();
  assert.equal(await field(page).inputValue(), "0.33333333333333+1");
  await key(page, "=").click();
  await key(page, "5").click();
  assert.equal(await field(page).inputValue(), "5", "a digit after = starts a new calculation");
  // The keys "*" and "/" type the signs the field shows.
  await field(page).press("*");
  await field(page).press("3");
  assert.equal(await field(page).inputValue(), "5×3");
  assert.equal(await result(page).textContent(), "= 15");
  assert.deepEqual(await historyRows(page), ["0.33333333333333+1 1.3333333333", "1/3 0.3333333333", "2pi 6.2831853072"]);
  assert.deepEqual(errors, []);
});

test("an error shows in red after = only, leaving the field and the history as they were", async () => {
  const { page } = await openPanel(fx, "calc");
  await field(page).fill("1+");
  assert.equal(await result(page).textContent(), "", "no preview for an invalid expression");
  await field(page).press("Enter");
  assert.equal(await result(page).textContent(), "incomplete");
  assert.match(await result(page).getAttribute("class"), /error/);
  assert.equal(await field(page).inputValue(), "1+");
  assert.equal(await page.locator(".calc-row").count(), 0);

  // Division by zero is a result, not an error; it enters the history but not ans.
  await field(page).fill("7");
  await field(page).press("Enter");
  await field(page).fill("1/0");
  await field(page).press("Enter");
  assert.equal(await result(page).textContent(), "= ∞");
  assert.equal(await field(page).inputValue(), "");
  await key(page, "ans").click();
  assert.equal(await result(page).textContent(), "= 7");
});

test("backspace removes a whole function name, else one character", async () => {
  const { page } = await openPanel(fx, "calc");
  for (const [typed, left] of [["2+sqrt", "2+"], ["asin", "a"], ["12", "1"], ["ans", ""]]) {
    await field(page).fill(typed);
    await key(page, "backspace").click();
    assert.equal(await field(page).inputValue(), left, typed);
  }
});

test("history keeps one entry per repeated expression, at most 30, and survives a reload with ans", async () => {
  const { page } = await openPanel(fx, "calc");
  // The top row comes in on every evaluation, also when it repeats the entry before.
  const topRowComesIn = () =>
    page.evaluate(() => {
      const row = document.querySelector(".calc-row");
      const fresh = !row.__seen;
      row.__seen = true;
      return fresh && row.classList.contains("item-new");
    });
  for (const expr of ["1+1", "1+1"]) {
    await field(page).fill(expr);
    await field(page).press("Enter");
    assert.equal(await topRowComesIn(), true, expr);
  }
  assert.equal(await page.locator(".calc-row").count(), 1);
  for (let i = 2; i <= 31; i++) {
    await field(page).fill(`${i}*2`);
    await field(page).press("Enter");
  }
  const rows = await historyRows(page);
  assert.equal(rows.length, 30);
  assert.equal(rows[0], "31*2 62");
  assert.equal(rows[29], "2*2 4", "the oldest entry went");

  await reloadPanel(page, "calc");
  assert.deepEqual(await historyRows(page), rows);
  await field(page).fill("ans+1");
  assert.equal(await result(page).textContent(), "= 63");
  // A history row puts its expression back; "Clear history" empties the list for good.
  await page.locator(".calc-row").nth(1).click();
  assert.equal(await field(page).inputValue(), "30*2");
  await page.locator(".calc-clear").click();
  assert.match(await page.locator(".calc-tip").textContent(), /^Tip: type freely/);
  await reloadPanel(page, "calc");
  assert.equal(await page.locator(".calc-row").count(), 0);
});
