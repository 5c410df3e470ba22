// island-hit: sends the island's hit report to the host (set_hit_rect: the
// rectangle of the window it keeps clickable, with the hover and peek reach):
// at once when the rectangle grows, 420 ms late when it shrinks, and a newer
// report replaces one still waiting. Also the box of the open right-click
// menu, which the report must cover. No bus.
// Runs on the page's single script thread.

import { invoke } from "./bridge.js";
import { sendsLater, hitRectArgs } from "./island-geometry.js";

// A shrinking pill keeps its larger rectangle while the CSS size transition
// runs, so the pointer never falls through the part that is still painted.
const SHRINK_DELAY_MS = 420;

let lastSentHit = null;
let reportTimer = 0;

/** The open right-click menu's box in page pixels, or null while it is closed. */
export function menuBox() {
  const ctx = document.getElementById("ctx");
  if (!ctx || !ctx.classList.contains("on")) return null;
  const b = ctx.getBoundingClientRect();
  return { left: b.left, right: b.right, bottom: b.bottom };
}

/** Sends a report from computeHitReport, or sends it late when it shrinks the rectangle and
 * neither `now` nor the report asks for at once. */
export function sendHitReport(rep, now) {
  clearTimeout(reportTimer);
  reportTimer = 0;
  if (sendsLater(rep.hit, lastSentHit, now || rep.now)) {
    reportTimer = setTimeout(() => {
      reportTimer = 0;
      send(rep);
    }, SHRINK_DELAY_MS);
  } else {
    send(rep);
  }
}

function send(rep) {
  lastSentHit = rep.hit;
  // Fire and forget: a lost report is replaced by the next one.
  invoke("set_hit_rect", hitRectArgs(rep)).catch(() => {});
}
