// The clipboard history's rules without a page: placement and limits of new entries, the search
// and kind filter, the one-line text and the save name.
import { test } from "node:test";
import assert from "node:assert/strict";
import { withText, withImage, withImageAgain, matches, oneLine, saveName, baseName, MAX } from "../../frontend/js/panels/clip-history.js";

const text = (t, at = 0) => ({ type: "text", text: t, at });
const image = (id, at = 0) => ({ type: "image", id, thumb: "data:x", w: 1, h: 1, at });

test("copying the same text again leaves one entry, at the front with the new time", () => {
  const list = withText([text("b", 1), text("a", 2), text("c", 3)], "a", 9);
  assert.deepEqual(list.map((c) => [c.text, c.at]), [["a", 9], ["b", 1], ["c", 3]]);
});

test("a known image id moves to the front; an unknown one is not there", () => {
  const list = [text("t"), image(7, 1)];
  const again = withImageAgain(list, 7, 5);
  assert.deepEqual(again.map((c) => c.id ?? c.text), [7, "t"]);
  assert.equal(again[0].at, 5);
  assert.equal(withImageAgain(list, 8, 5), null);
});

test("the ninth image drops the oldest image; the 41st entry drops the oldest of any type", () => {
  let list = [];
  for (let id = 1; id <= 8; id++) list = withImage(list, image(id));
  list = withText(list, "between");
  list = withImage(list, image(9));
  assert.deepEqual(list.filter((c) => c.type === "image").map((c) => c.id), [9, 8, 7, 6, 5, 4, 3, 2]);
  assert.equal(list.length, 9);

  let many = [];
  for (let i = 0; i < MAX; i++) many = withText(many, "t" + i);
  many = withImage(many, image(1));
  assert.equal(many.length, MAX);
  assert.equal(many[0].id, 1);
  assert.ok(!many.some((c) => c.text === "t0"));
});

test("search and kind filter", () => {
  const cases = [
    // [entry, kind, search, shown]
    [image(1), "all", "shot", true],
    [image(1), "all", "IMAGE", true],
    [image(1), "all", "xyz", false],
    [image(1), "text", "", false],
    [image(1), "image", "", true],
    [text("Hello World"), "all", "world", true],
    [text("Hello World"), "text", "hello w", true],
    [text("Hello World"), "image", "", false],
    [text("screenshot? no"), "all", "shot", true],
    [text("abc"), "all", "shot", false],
  ];
  for (const [entry, kind, search, shown] of cases) {
    assert.equal(matches(entry, kind, search), shown, JSON.stringify([entry.type, kind, search]));
  }
});

test("a text row is one line of at most 160 characters", () => {
  assert.equal(oneLine("  a\n\n\tb   c  "), "a b c");
  assert.equal(oneLine("x".repeat(300)).length, 160);
  // Whole characters: an emoji past the cut is not split into half a surrogate pair.
  assert.equal(oneLine("😀".repeat(200)), "😀".repeat(160));
});

test("the save name is the copy time, local, two digits per part but the year", () => {
  assert.equal(saveName(new Date(2024, 4, 1, 2, 3, 4).getTime()), "Clipboard 2024-05-01 02.03.04");
  assert.equal(baseName("C:\\Users\\you\\Pictures\\a.png"), "a.png");
  assert.equal(baseName("/home/you/Pictures/b.png"), "b.png");
});
