// reactions/live: a live widget whose value changed gets a "live-" card.
// Hears "live" (wired at start-up).

import { showActivity } from "../activity.js";

export function onLive(c) {
  if (!c || !c.changed) return;
  showActivity({
    key: "live-" + c.name,
    title: c.name,
    sub: c.text,
    w: 420, duration: 4500, priority: 2, nudge: "bump",
    // The widget's icon text is outside text: a text node, never markup.
    icon: c.icon ? document.createTextNode(String(c.icon)) : "●",
    iconBg: "var(--fill-1)",
  });
}
