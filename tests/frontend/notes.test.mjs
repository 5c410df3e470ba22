// The Notes panel in the page: the sanitizer over hostile stored notes (nothing runs, loads or
// keeps an event attribute), typing that saves itself and survives a reload, pasting as plain
// text, new-note names, deleting with a second click for notes that hold text, and the old
// single plain-text note taken over.

import { test } from "node:test";
import assert from "node:assert/strict";
import { frontend } from "./harness.mjs";
import { openMain, run } from "./main.helpers.mjs";
import { openPanel, reloadPanel, showPanel } from "./tool-panels.helpers.mjs";

const fx = frontend();

const editor = (page) => page.locator(".notes-editor");
const names = (page) => page.locator(".note-name").allTextContents();

test("sanitize keeps only plain formatting and harmless styles of a hostile note", async () => {
  const { page } = await openPanel(fx, "notes");
  const cases = [
    ["<b onclick=\"alert(1)\">bold</b>", "<b>bold</b>"],
    ["a<script>alert(1)</script>b", "ab"],
    ["<img src=x onerror=alert(1)>x", "x"],
    ["<svg><script>alert(1)</script><text>drawn</text></svg>ok", "ok"],
    ["<table><tr><td>cell</td></tr></table>", "cell"],
    ["<a href=\"javascript:alert(1)\">link</a>", "link"],
    ["<span style=\"color: red; position: absolute; top: 0\">c</span>", "<span style=\"color: red\">c</span>"],
    ["<span style=\"background-color: url(x); COLOR : blue\">u</span>", "<span style=\"COLOR : blue\">u</span>"],
    ["<div style=\"color: expression(alert(1))\">e</div>", "<div>e</div>"],
    ["<p id=x class=y data-z=1>p</p>", "<p>p</p>"],
    ["<iframe src=\"/\"></iframe><object></object><embed><video></video><audio></audio>i", "i"],
    ["<style>*{display:none}</style><link rel=stylesheet href=x><meta http-equiv=refresh content=0>s", "s"],
    ["<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""],
    ["<math><font>m</font></math>", "m"],
    ["<form><button formaction=x>go</button></form>", "go"],
    ["<ul><li><i>one</i></li></ul><blockquote>q</blockquote>", "<ul><li><i>one</i></li></ul><blockquote>q</blockquote>"],
    ["5 &lt; 6 &amp; <br>", "5 &lt; 6 &amp; <br>"],
  ];
  const got = await page.evaluate(async (list) => {
    const { sanitize } = await import("/js/panels/notes.js");
    window.__ran = false;
    return list.map(([html]) => sanitize(html));
  }, cases);
  assert.deepEqual(got, cases.map(([, want]) => want));

  // Stored hostile markup shown in the editor neither runs nor loads anything.
  const hostile = [{ id: "nx", name: "Bad", html: "<img src=x onerror=\"window.__ran=true\"><b>kept</b>", at: 0 }];
  const env = await openPanel(fx, "notes", { storage: { "zarvel.notesV2": JSON.stringify(hostile) } });
  await run(env.page, 500);
  assert.equal(await editor(env.page).innerHTML(), "<b>kept</b>");
  assert.equal(await env.page.evaluate(() => window.__ran ?? false), false);
});

test("typing saves after a pause, counts words, and survives a reload; pasting inserts plain text", async () => {
  const { page, errors } = await openPanel(fx, "notes");
  await editor(page).click();
  await page.keyboard.type("hello there world");
  assert.equal(await page.locator(".notes-counts").textContent(), "3 words · 1 note");
  assert.equal(await page.evaluate(() => localStorage.getItem("zarvel.notesV2")), null, "not before the pause");
  await run(page, 450);
  assert.match(await page.locator(".notes-saved").getAttribute("class"), /\bon\b/);

  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/html", "<b>loud</b>");
    dt.setData("text/plain", " pasted");
    document.querySelector(".notes-editor").dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  await page.keyboard.press("Control+s");
  await reloadPanel(page, "notes");
  assert.equal(await editor(page).textContent(), "hello there world pasted");
  assert.equal(await editor(page).locator("b").count(), 0);
  assert.match(await page.locator(".note-line").first().textContent(), /^10:00 {2}hello there world pasted$/);
  assert.deepEqual(errors, []);
});

test("the word count is the rendered text's, also for a note counted while its panel is not shown", async () => {
  const html = "one<div>two</div>three<ul><li>four</li><li>fi<b>ve</b></li></ul><h2>six</h2>seven<br>eight&nbsp;nine<p></p>";
  const stored = [{ id: "na", name: "Note 1", html, at: 0 }];
  const { page } = await openMain(fx, { storage: { "zarvel.notesV2": JSON.stringify(stored) } });
  const counts = page.locator(".panel-notes .notes-counts");
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector(".panel-notes")).display), "none");
  assert.equal(await counts.textContent(), "9 words · 1 note");

  // The same rule as the text a reader sees, for the editing shapes the browser makes.
  const cases = [html, "a<div>b</div>", "<div>a</div><div><br></div><div>b c</div>", "x<blockquote>y</blockquote>z", "<b>a</b><i>b</i>", "a<br><br>b", ""];
  const got = await page.evaluate(async (list) => {
    const { wordText } = await import("/js/panels/notes-html.js");
    const words = (t) => (t.match(/\S+/g) || []).length;
    return list.map((html) => {
      const el = document.createElement("div");
      el.innerHTML = html;
      document.body.append(el);
      const pair = [words(wordText(el)), words(el.innerText)];
      el.remove();
      return pair;
    });
  }, cases);
  for (const [i, [ours, rendered]] of got.entries()) assert.equal(ours, rendered, cases[i]);

  await showPanel(page, "notes");
  assert.equal(await counts.textContent(), "9 words · 1 note");
});

test("new notes take the first free number; a note with text needs a second click within 2.2 s to go", async () => {
  const at = 0;
  const stored = [
    { id: "na", name: "Note 1", html: "some <b>text</b>", at },
    { id: "nb", name: "Note 3", html: "<div><br></div>&nbsp;", at },
  ];
  const { page } = await openPanel(fx, "notes", { storage: { "zarvel.notesV2": JSON.stringify(stored), "zarvel.notesCurrent": '"nb"' } });
  await page.locator(".notes-new").click();
  assert.deepEqual(await names(page), ["Note 4", "Note 1", "Note 3"]);
  assert.equal(await page.locator(".notes-name").inputValue(), "Note 4");

  const del = (name) => page.locator(".note-row", { hasText: name }).locator(".note-del");
  await page.locator(".note-row", { hasText: "Note 3" }).hover();
  await del("Note 3").click();
  assert.deepEqual(await names(page), ["Note 4", "Note 1"], "a blank note goes at once");

  await page.locator(".note-row", { hasText: "Note 1" }).hover();
  await del("Note 1").click();
  assert.equal(await del("Note 1").getAttribute("title"), "Click again to delete");
  await run(page, 2300);
  await del("Note 1").click();
  assert.deepEqual(await names(page), ["Note 4", "Note 1"], "the first click expired");
  await run(page, 1000);
  await del("Note 1").click();
  assert.deepEqual(await names(page), ["Note 4"]);

  // The last note gone leaves a fresh "Note 1"; renaming trims and ignores a blank name.
  await page.locator(".note-row").hover();
  await page.locator(".note-del").click();
  assert.deepEqual(await names(page), ["Note 1"]);
  await page.locator(".notes-name").fill("   Groceries   ");
  await page.locator(".notes-name").press("Enter");
  await page.locator(".notes-name").fill("   ");
  await page.locator(".notes-name").press("Enter");
  assert.deepEqual(await names(page), ["Groceries"]);
  await reloadPanel(page, "notes");
  assert.deepEqual(await names(page), ["Groceries"]);
});

test("the old single plain-text note becomes Note 1 with its lines and markup characters kept as text", async () => {
  const { page } = await openPanel(fx, "notes", { storage: { "zarvel.notes": JSON.stringify("first <line> & more\nsecond") } });
  assert.deepEqual(await names(page), ["Note 1"]);
  assert.equal(await editor(page).innerHTML(), "first &lt;line&gt; &amp; more<br>second");
});
