// Live widgets without a page: template filling, answer data, the poll interval's bounds and
// one poll's effect on the state and the announcement.
import { test } from "node:test";
import assert from "node:assert/strict";
import { renderTemplate, answerData, intervalOf, pollWidget } from "../../frontend/js/services/live.js";

test("renderTemplate fills dotted paths as text", () => {
  const data = { score: { home: 2, away: 0 }, teams: ["A", "B"], up: true, nil: null, zero: 0 };
  const cases = [
    ["{score.home} – {score.away}", "2 – 0"],
    ["{ score.home }", "2"],
    ["{score.missing.deeper}", "–"],
    ["{nil}/{zero}/{up}", "–/0/true"],
    ["{score}", '{"home":2,"away":0}'],
    ["{teams.1}", "B"],
    ["{constructor} {score.toString}", "– –"],
    ["no placeholders, {} and } stay", "no placeholders, {} and } stay"],
    ["<b>{teams.0}</b>", "<b>A</b>"],
  ];
  for (const [template, want] of cases) assert.equal(renderTemplate(template, data), want, template);
  assert.equal(renderTemplate("{text}", answerData("x".repeat(500))), "x".repeat(200));
  assert.deepEqual(answerData('{"a":1}'), { a: 1 });
});

test("interval: 60 s when missing or not a finite number of sane size, never under 10 s", () => {
  const cases = [[5, 10], [undefined, 60], ["30", 60], [NaN, 60], [Infinity, 60], [1e12, 60], [86_400, 86_400], [90, 90]];
  for (const [interval, want] of cases) assert.equal(intervalOf({ interval }), want, String(interval));
});

test("polls: the first success is no change, a different text is, a failure keeps the text", async () => {
  const live = {};
  const w = { name: "score", url: "https://x/s", template: "{home}:{away}", icon: "⚽" };
  const answers = ['{"home":1,"away":0}', '{"home":1,"away":0}', Promise.reject("https://x/s: status code 503"), '{"home":2,"away":0}'];
  const got = [];
  for (const a of answers) got.push(await pollWidget(w, live, async () => a, () => 7));
  assert.deepEqual(got, [
    { name: "score", text: "1:0", changed: false, icon: "⚽" },
    { name: "score", text: "1:0", changed: false, icon: "⚽" },
    { name: "score", error: "https://x/s: status code 503" },
    { name: "score", text: "2:0", changed: true, icon: "⚽" },
  ]);
  assert.deepEqual(live.score, { text: "2:0", at: 7, icon: "⚽", error: null });

  const fresh = {};
  await pollWidget({ name: "n", url: "u" }, fresh, async () => Promise.reject(new Error("offline")), () => 1);
  assert.deepEqual(fresh.n, { error: "offline", at: 1, icon: "●" });
  const after = await pollWidget({ name: "n", url: "u" }, fresh, async () => "up", () => 2);
  assert.deepEqual(after, { name: "n", text: "up", changed: true, icon: "●" }, "a success after a failed first poll is a change");
});
