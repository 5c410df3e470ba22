// reactions/system: the host's "env" and "sys" events. "env" becomes state. Each
// "sys" sample (app names made readable) becomes state, then drives the battery
// and meeting cards from the second sample on, and hides the island over a
// full-screen window. Emits "env" and "sys" (mirrors).

import { settings } from "../store.js";
import { friendlyApps } from "../util.js";
import { setHidden } from "../island.js";
import { currentActivity } from "../activity.js";
import { keep, replayGate } from "./host-state.js";
import { batteryRules } from "./battery.js";
import { meetingRules, noteMeetingApp } from "./meeting.js";

const sysReplayed = replayGate();
let fsStreak = 0; // successive samples with a full-screen window in front

export function onEnv(e) {
  keep("env", "env", e);
}

export function onSys(raw) {
  const s = { ...(raw || {}), mic: friendlyApps(raw && raw.mic), cam: friendlyApps(raw && raw.cam) };
  const prev = keep("sys", "sys", s);
  const first = sysReplayed();
  if (!first) batteryRules(s.battery, prev.battery || {});
  fullscreenRule(s);
  if (!first) meetingRules(s, prev);
  noteMeetingApp();
}

// One sample alone never hides the island, and a sticky card keeps it visible.
function fullscreenRule(s) {
  fsStreak = s.fullscreen ? fsStreak + 1 : 0;
  const cur = currentActivity();
  setHidden(!!settings.hideFullscreen && fsStreak >= 2 && !(cur && cur.sticky));
}
