// reactions/battery: the charger and low-battery cards, decided on each system
// sample after the first from the battery now and in the sample before.
// One warning comes at 20 % and one more at 10 %; they arm again only above 25 %.

import { settings } from "../store.js";
import { h, clamp } from "../util.js";
import { showActivity, wholeCard } from "../activity.js";
import { batteryIcon } from "../icons.js";
import { tinted, colored, coloredDrawing, row } from "../cards.js";

let lowWarned = 101; // the lowest level warned about since the battery was last fine

export function batteryRules(b, pb) {
  if (!b || !b.has) return;
  const pct = Math.round(b.percent);
  // Both charger cards have the key "charge" and may replace each other in
  // place: each states every field, so none of the other's stays behind.
  if (b.plugged && !pb.plugged) {
    if (settings.chargeAnim) {
      showActivity(wholeCard({
        key: "charge",
        title: "Charging",
        sub: b.percent >= 100 ? "Battery full" : "Power adapter connected",
        right: row(tinted("bolt", "var(--green)"), pct + "%"),
        w: 360, h: 56, duration: 3200, priority: 3, nudge: "bump",
        icon: h("div.charge-anim", { style: { "--lvl": clamp(pct, 0, 100) + "%" } }, h("i")),
        iconBg: "transparent",
      }));
    }
  } else if (!b.plugged && pb.plugged) {
    showActivity(wholeCard({
      key: "charge",
      title: "Charger disconnected",
      right: pct + "%",
      small: true, w: 340, h: 48, duration: 2200,
      icon: batteryIcon(pct, false, 26),
    }));
  }
  if (!b.charging && b.percent <= 20) {
    const level = b.percent <= 10 ? 10 : 20;
    if (level < lowWarned) {
      lowWarned = level;
      showActivity({
        key: "low-batt",
        title: "Low battery",
        sub: "Plug in your charger",
        right: colored("var(--red)", pct + "%"),
        duration: 5000, priority: 4, nudge: "wiggle",
        icon: coloredDrawing("var(--red)", batteryIcon(pct, false, 28)),
      });
    }
  }
  if (b.charging || b.percent > 25) lowWarned = 101;
}
