// reactions/reminders: a due reminder rings (and keeps ringing for a while)
// under a sticky card with Snooze and Done. Hears "reminder-due" (wired at
// start-up).

import { setHidden } from "../island.js";
import { showActivity, chime, chimeRepeater, currentActivity } from "../activity.js";
import { icon } from "../icons.js";
import { snooze, repeatLabel } from "../services/reminders.js";
import { row, button } from "../cards.js";

const REMINDER_REPEAT_MS = 4000;
const REMINDER_REPEATS = 6;
const SNOOZE_MIN = 10;

const reminderRing = chimeRepeater();

export function onReminderDue(r) {
  if (!r) return;
  const key = "rem-" + r.id;
  setHidden(false);
  chime(3);
  reminderRing.start(() => currentActivity()?.key === key, REMINDER_REPEAT_MS, REMINDER_REPEATS);
  const repeating = r.repeat && r.repeat !== "none";
  showActivity({
    key,
    title: r.title,
    sub: r.late ? "Missed reminder" : repeating ? repeatLabel(r) : "Reminder",
    right: row(
      button("Snooze", "snooze", { title: "Remind me again in 10 minutes" }),
      button("Done", "done", { primary: true }),
    ),
    w: 460, sticky: true, force: true, priority: 9, nudge: "wiggle",
    icon: icon("alarm"),
    iconBg: "var(--accent)",
    onClick: (act) => {
      reminderRing.stop();
      if (act === "snooze") snooze(r.id, SNOOZE_MIN);
    },
  });
}
