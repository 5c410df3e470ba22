// The To-do panel in the page: adding with a priority, the listing order (open by priority, new
// first within a priority, done at the bottom), ticking off, clearing completed tasks, dragging
// with its priority rule, and the list kept across a reload.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openPanel, reloadPanel } from "./tool-panels.helpers.mjs";

const fx = frontend();

const input = (page) => page.locator(".todo-input");
const rows = (page) =>
  page.locator(".todo-row").evaluateAll((els) =>
    els.map((el) => (el.classList.contains("done") ? "✓ " : "") + el.querySelector(".todo-text").textContent),
  );
async function add(page, text, prio) {
  if (prio !== undefined) await page.locator(`.todo-pick[data-prio="${prio}"]`).click();
  await input(page).fill(text);
  await input(page).press("Enter");
}

test("tasks list open ones by priority, new first within a priority, done ones last, and survive a reload", async () => {
  const { page, errors } = await openPanel(fx, "todo");
  assert.equal(await page.locator(".todo-empty b").textContent(), "No tasks");
  await add(page, "old high", 3);
  await add(page, "plain", 0);
  await add(page, "  new high  ", 3);
  await add(page, "   ");
  assert.deepEqual(await rows(page), ["new high", "old high", "plain"]);
  assert.equal(await input(page).inputValue(), "   ", "a blank input is ignored");

  assert.equal(await page.locator(".todo-clear").isHidden(), true);
  await page.locator(".todo-row", { hasText: "new high" }).click();
  assert.deepEqual(await rows(page), ["old high", "plain", "✓ new high"]);
  assert.equal(await page.locator(".todo-clear").isVisible(), true);

  // The flag's menu gives a task its priority.
  await page.locator(".todo-row", { hasText: "plain" }).hover();
  await page.locator(".todo-row", { hasText: "plain" }).locator(".todo-flag").click();
  await page.locator(".dd-opt", { hasText: "Medium" }).click();
  assert.equal(await page.locator(".todo-row", { hasText: "plain" }).locator(".todo-flag").getAttribute("title"), "Priority: Medium");

  await reloadPanel(page, "todo");
  assert.deepEqual(await rows(page), ["old high", "plain", "✓ new high"]);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zarvel.todos")));
  assert.deepEqual(stored.map((t) => Object.keys(t).sort().join()), ["done,id,prio,text", "done,id,prio,text", "done,id,prio,text"]);
  assert.equal(await page.locator(".todo-pick.on").getAttribute("data-prio"), "0", "the new-task priority starts at 0 again");

  await page.locator(".todo-clear").click();
  assert.deepEqual(await rows(page), ["old high", "plain"]);
  await page.locator(".todo-row", { hasText: "plain" }).hover();
  await page.locator(".todo-row", { hasText: "plain" }).locator(".todo-del").click();
  assert.deepEqual(await rows(page), ["old high"]);
  assert.equal(await input(page).getAttribute("maxlength"), "200");
  assert.deepEqual(errors, []);
});

test("a dragged open task takes the priority of the open task it lands by; a done task keeps its own", async () => {
  const { page } = await openPanel(fx, "todo");
  const result = await page.evaluate(async () => {
    const { applyDrop } = await import("/js/panels/todo.js");
    const list = [
      { id: 1, text: "high a", done: false, prio: 3 },
      { id: 2, text: "high b", done: false, prio: 3 },
      { id: 3, text: "low", done: false, prio: 1 },
      { id: 4, text: "done", done: true, prio: 2 },
      { id: 5, text: "none", done: false, prio: 0 },
    ];
    const prioOf = (out, id) => out.find((t) => t.id === id).prio;
    return {
      betweenHighs: prioOf(applyDrop(list, ["1", "3", "2", "4", "5"], "3"), 3),
      belowDoneAboveOpen: prioOf(applyDrop(list, ["1", "2", "4", "3", "5"], "3"), 3),
      belowDoneAtEnd: prioOf(applyDrop(list, ["1", "2", "5", "4", "3"], "3"), 3),
      doneMoved: prioOf(applyDrop(list, ["4", "1", "2", "3", "5"], "4"), 4),
      missingKept: applyDrop(list, ["2", "1"], "2").map((t) => t.id),
    };
  });
  assert.deepEqual(result, { betweenHighs: 3, belowDoneAboveOpen: 0, belowDoneAtEnd: 1, doneMoved: 2, missingKept: [2, 1, 3, 4, 5] });
});

test("dragging a row by the pointer reorders and stores the list", async () => {
  const { page } = await openPanel(fx, "todo");
  await add(page, "low", 1);
  await add(page, "high b", 3);
  await add(page, "high a", 3);
  const from = await page.locator(".todo-row", { hasText: "low" }).boundingBox();
  const to = await page.locator(".todo-row", { hasText: "high b" }).boundingBox();
  await page.mouse.move(from.x + 40, from.y + from.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 8; i++) await page.mouse.move(from.x + 40, from.y + from.height / 2 + ((to.y - from.y) * i) / 8);
  await page.mouse.up();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("zarvel.todos"))[1].text === "low");
  assert.deepEqual(await rows(page), ["high a", "low", "high b"]);
  assert.equal(await page.locator(".todo-row", { hasText: "low" }).locator(".todo-flag").getAttribute("title"), "Priority: High");
});
