// opening: the one way the page opens something outside itself (a link in the browser, a file or
// a folder in its app, a program) and says when that failed: the "launch" card "Couldn't open"
// with the name the user knows the thing by and the host's reason. The host may learn of a
// failure only after it answered (an opener that fails once the host stopped waiting for it): its
// one-shot event "open-failed" {target, error} names what the page asked to open and gets the
// same card. Hears that event (subscribed by main); uses no bus. Runs on the page's script thread.
// Names and reasons are outside text: they reach the card as text.

import { invoke } from "./bridge.js";
import { showActivity, wholeCard } from "./activity.js";
import { failureCard } from "./cards.js";

// The argument of each command that holds what it opens, as "open-failed" gives it back.
const OPENED = { launch_app: "target", open_url: "url", open_path: "path", reveal_path: "path" };

// What was asked to open -> {name, failedLate}, the latest ask for each.
const asked = new Map();

function showFailure(name, err) {
  // Whole, so that a failure told late leaves nothing of the "Opening" card it replaces.
  showActivity(wholeCard(failureCard("launch", "Couldn't open " + name, err, { w: 400, duration: 3000, force: true })));
}

/** Asks the host to open something; a failure shows the card. Answers whether it was opened. */
export async function openOutside(command, args, name) {
  const ask = { name, failedLate: false };
  asked.set(String(args[OPENED[command]]), ask);
  try {
    await invoke(command, args);
  } catch (e) {
    showFailure(name, e);
    return false;
  }
  // The opener can fail just as the host stops waiting for it, and its event then comes first.
  return !ask.failedLate;
}

/** The host's "open-failed": a failure after the host had answered. */
export function onOpenFailed(p) {
  if (!p || typeof p !== "object") return;
  const target = String(p.target ?? "");
  const ask = asked.get(target);
  if (ask) ask.failedLate = true;
  showFailure(ask ? ask.name : target, p.error ?? "");
}
