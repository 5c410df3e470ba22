// cards: the pieces this program's activity cards are built from, as nodes: an
// icon in a colour, a row of buttons, text in a colour, a picture covering its
// box (also in the panels). Outside text only ever goes into them as text nodes;
// the only markup is our own icon drawings. No state, no bus.

import { h } from "./util.js";
import { icon } from "./icons.js";

// An icon of the set, drawn in the given colour.
export function tinted(name, color) {
  return h("span.tint", { style: { color, display: "grid", placeItems: "center" }, html: icon(name) });
}

// A node or a text, in the given colour.
export function colored(color, content) {
  return h("span", { style: { color } }, content);
}

// A drawing of our own (an icon text), in the given colour.
export function coloredDrawing(color, markup) {
  return h("span", { style: { color }, html: markup });
}

// The buttons (or other pieces) of a card's right side, side by side.
export function row(...children) {
  return h("span.act-row", null, children);
}

// A text button; its `act` reaches the card's onClick.
export function button(label, act, { primary = false, title } = {}) {
  return h(primary ? "button.btn.primary" : "button.btn", { "data-act": act, title }, label);
}

// A small round button showing an icon of the set.
export function iconButton(name, act, { title, cls, style } = {}) {
  return h(cls ? "button.icon-btn.sm." + cls : "button.icon-btn.sm", { "data-act": act, title, style, html: icon(name) });
}

// Reasons up to this long fit on one line of the narrowest failure card.
const ONE_LINE = 40;

// The card of an action that failed: the "x" drawing, what failed, and why in the error's own
// words. A longer reason takes a second line, in a card grown to hold it: its end is often the part
// that says what went wrong.
export function failureCard(key, title, err, { w = 380, duration = 2500, force = false } = {}) {
  const sub = errorText(err);
  return { key, small: true, cls: "wrap2", icon: icon("x"), title, sub, w, h: sub.length > ONE_LINE ? 64 : 48, duration, force };
}

// The text of a rejection: the host rejects with a string, the page's own code with an Error.
export function errorText(e) {
  return e && typeof e === "object" && "message" in e ? String(e.message) : String(e);
}

// Only a picture the host made, a data URL of an image, is shown: nothing that reaches out.
export function isPicture(url) {
  return typeof url === "string" && /^data:image\/[a-z0-9.+-]+;base64,[A-Za-z0-9+/=]+$/i.test(url);
}

// The picture as an image element (`selector`, "img" with classes), or null when it is none of
// ours. Never a CSS background: WebKit keeps every picture ever given as one, even the same one
// again, about 1.6 MiB for each 480x270 thumbnail, so each cover art, shelf redraw or preview
// opened grew the web process by that much.
export function pictureOf(url, selector = "img") {
  return isPicture(url) ? h(selector, { alt: "", src: url }) : null;
}
