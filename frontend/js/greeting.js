// greeting: the "greet" card that says good morning (afternoon, evening,
// night) with the user's name: once per start of the program, and on demand
// from the settings' preview button. Shows a card; emits nothing.

import { settings, featureOn } from "./store.js";
import { h } from "./util.js";
import { showActivity } from "./activity.js";

const GREET_DELAY_MS = 450;
// Set for the life of the program's window, so a reload of the page does not greet again.
const GREETED_KEY = "zarvel.greeted";

export function greetingText(date, userName) {
  const hr = date.getHours();
  const part =
    hr >= 5 && hr < 12 ? "Good morning" : hr >= 12 && hr < 17 ? "Good afternoon" : hr >= 17 && hr < 22 ? "Good evening" : "Good night";
  const name = String(userName || "").trim();
  return name ? part + ", " + name : part;
}

export function showGreeting(force) {
  const now = new Date();
  const title = greetingText(now, settings.userName);
  showActivity({
    key: "greet",
    title,
    sub: now.toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric" }),
    cls: "greet", w: Math.min(520, Math.max(360, 150 + 8.5 * title.length)), h: 64, duration: 3600,
    priority: 6, nudge: settings.reduceMotion ? undefined : "bump", force: !!force,
    icon: h("div.eyes.greet-eyes", null, [h("i"), h("i")]),
    iconBg: "transparent",
  });
}

export function greetOnce() {
  if (!featureOn("greeting")) return;
  try {
    if (sessionStorage.getItem(GREETED_KEY)) return;
    sessionStorage.setItem(GREETED_KEY, "1");
  } catch {
    return; // without session storage every reload would greet again
  }
  setTimeout(() => showGreeting(false), GREET_DELAY_MS);
}
