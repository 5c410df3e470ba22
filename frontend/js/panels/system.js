// The "System" panel. A stand-in until the panel is built; the meeting helpers that the start-up
// module needs are already real.

import { invoke } from "../bridge.js";
import { state } from "../store.js";

/** "Zoom", "Teams" or "Discord" when one of them uses the microphone or camera, else null. */
export function meetingApp() {
  const sys = state.sys || {};
  const names = [...(sys.mic || []), ...(sys.cam || [])].join(" ").toLowerCase();
  if (names.includes("zoom")) return "Zoom";
  if (names.includes("teams")) return "Teams";
  if (names.includes("discord")) return "Discord";
  return null;
}

/** Sends a meeting shortcut ("mute" or "end") to the app's meeting window. */
export function meetingAction(app, action) {
  return invoke("meeting_action", { appName: app, action }).catch(() => {});
}

export default {
  id: "system",
  title: "System",
  icon: "cpu",
  mount() {},
};
