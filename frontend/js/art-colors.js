// art-colors: the album's two colours (--art, --art2) on the boxes drawn in
// them: the equaliser, the aurora and the lyrics box. Written on each of those
// boxes, not on the pill: a changed inherited property restyles every element
// below the element it is written on, and the web process keeps a share of each
// such restyle, so a track's colours written on #island restyled the whole
// pill, panels included, at every change of track. A box made later takes the
// current colours as it is made (`artTinted`). Emits and hears nothing.

import { setStyleProperty } from "./util.js";

const DRAWN_IN_ART = "#island .eq, #island .aurora, #island .lyrics-box";

let colors = null; // [art, art2], or null for the stylesheet's own

function paint(el) {
  if (colors) {
    setStyleProperty(el, "--art", colors[0]);
    setStyleProperty(el, "--art2", colors[1]);
  } else {
    el.style.removeProperty("--art");
    el.style.removeProperty("--art2");
  }
}

/** The album's colours ([art, art2], or null when there are none), on every box drawn in them. */
export function setArtColors(next) {
  colors = next ? [next[0], next[1]] : null;
  for (const el of document.querySelectorAll(DRAWN_IN_ART)) paint(el);
}

/** A box drawn in the album's colours, made after they were set: it takes them now. */
export function artTinted(el) {
  paint(el);
  return el;
}
