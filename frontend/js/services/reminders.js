// Reminders. A stand-in until the service is built: it holds no reminders and raises none.

/** Starts the due checks; called once at start-up. */
export function startReminders() {}

/** Puts a reminder off for `mins` minutes. */
export function snooze(id, mins = 10) {
  void id;
  void mins;
}

/** The label of a reminder's repeat. */
export function repeatLabel(r) {
  return (r && r.repeat) || "";
}
