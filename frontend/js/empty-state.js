// empty-state: what a list shows in place of its rows when it has none.
// Titles and details go in as text or nodes; the icon is our own.

import { h } from "./util.js";
import { icon } from "./icons.js";

/** What a list shows when it has no rows: an icon (none for null), a bold title and a line
 * of detail (text, or a list of strings and nodes). `cls` adds classes, e.g. "todo-empty". */
export function emptyState(iconName, title, detail, cls = "") {
  const el = h("div.empty", null, [
    iconName ? h("span", { html: icon(iconName) }) : null,
    h("b", { text: title }),
    h("span", null, detail),
  ]);
  for (const c of String(cls).split(" ").filter(Boolean)) el.classList.add(c);
  return el;
}
