// reactions/meeting: the "meeting" card when a meeting app starts using the
// microphone or camera (with its mute and end-call buttons), not again for the
// same app within 90 s; and the "cam" card when more apps use the camera and
// no meeting app is among them. Decided on each system sample after the first.

import { settings } from "../store.js";
import { showActivity } from "../activity.js";
import { meetingApp, meetingAction } from "../panels/system.js";
import { tinted, row, button, iconButton } from "../cards.js";

const MEETING_QUIET_MS = 90000;

let lastMeeting = null; // the meeting app of the sample before
const meetingShownAt = new Map(); // app -> when its card last showed

export function meetingRules(s, prev) {
  if (!settings.meetingMode) return;
  const app = meetingApp();
  const now = Date.now();
  if (app) {
    const shownAt = meetingShownAt.get(app);
    if (app !== lastMeeting && (shownAt === undefined || now - shownAt >= MEETING_QUIET_MS)) {
      meetingShownAt.set(app, now);
      showMeeting(app);
    }
  } else if (s.cam.length > ((prev && prev.cam) || []).length) {
    showActivity({
      key: "cam",
      title: "Camera in use",
      sub: s.cam.join(", "),
      small: true, w: 360, h: 48, duration: 2600, priority: 3,
      icon: tinted("cam", "var(--red)"),
    });
  }
}

// Noted after every sample, also while the meeting cards are switched off.
export function noteMeetingApp() {
  lastMeeting = meetingApp();
}

function showMeeting(app) {
  // Discord has no end-call shortcut.
  const end = app === "Discord" ? null : iconButton("phoneDown", "end", { title: "End call", cls: "end", style: { background: "var(--red)" } });
  showActivity({
    key: "meeting",
    title: app + " is using your mic",
    sub: "Quick call controls",
    right: row(button("Mute", "mute"), end),
    w: 460, duration: 6000, priority: 3,
    icon: tinted("mic", "var(--red)"),
    iconBg: "rgba(255,69,58,.16)",
    onClick: (act) => {
      if (act) meetingAction(app, act);
    },
  });
}
