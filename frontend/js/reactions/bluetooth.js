// reactions/bluetooth: the host's "bt" event becomes state (mirrored on the
// bus), and from the second payload on each newly connected device gets a
// "bt-" card of its own.

import { settings } from "../store.js";
import { showActivity } from "../activity.js";
import { tinted } from "../cards.js";
import { keep, replayGate } from "./host-state.js";

const replayed = replayGate();

const deviceName = (d) => (typeof d === "string" ? d : (d && d.name) || "");

export function onBt(b) {
  const prev = keep("bt", "bt", b);
  if (replayed() || !settings.btNotify) return;
  const before = new Set(((prev && prev.devices) || []).map(deviceName));
  for (const name of ((b && b.devices) || []).map(deviceName)) {
    if (!name || before.has(name)) continue;
    showActivity({
      key: "bt-" + name,
      title: "Connected",
      sub: name,
      small: true, w: 340, h: 48, duration: 2600,
      icon: tinted("bt", "var(--blue)"),
    });
  }
}
