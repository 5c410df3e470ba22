// idle-eyes: the resting pill's small motions and its night look: the eyes
// that blink once on the hour (when the pill is idle and in view, and not
// after waiting out more than 10 minutes), night dimming between the set
// hours, and the mascot's glances and blinks. Emits nothing; idle.js calls in
// from its tick and its "settings" listener.
// Runs on the page's single script thread.

import { settings, state, featureOn } from "./store.js";
import { island } from "./island.js";
import { h, localMinute } from "./util.js";
import { isNight, parseHM } from "./idle-model.js";

const BLINK_STALE_MS = 10 * 60_000;
const GLANCE_MS = 3200;
const MASCOT_BLINK_MS = 5500;

const blink = { lastHour: -1, wantedAt: 0, playing: false };

const islandEl = () => document.getElementById("island");

function canBlink() {
  return featureOn("hourlyBlink") && island.mode === "idle" && !island.hidden && !island.tucked &&
    !state.paused && !settings.reduceMotion && !blink.playing;
}

export function playHourlyBlink() {
  if (blink.playing) return false;
  const layer = document.querySelector("#island .layer.idle");
  if (!layer) return false;
  blink.playing = true;
  const eyes = h("div.hour-eyes", {}, [h("i"), h("i")]);
  layer.append(eyes);
  layer.classList.add("blinking");
  setTimeout(() => {
    layer.classList.remove("blinking");
    eyes.classList.add("out");
  }, 3300);
  setTimeout(() => {
    eyes.remove();
    blink.playing = false;
  }, 3800);
  return true;
}

export function hourlyCheck(now = new Date()) {
  const { hours: hour, minutes } = localMinute(now.getTime());
  if (blink.lastHour < 0) blink.lastHour = hour;
  if (minutes === 0 && hour !== blink.lastHour) {
    blink.lastHour = hour;
    blink.wantedAt = now.getTime();
  }
  if (!blink.wantedAt) return false;
  // A blink that waited out a long stretch of panel use is no longer news.
  if (now.getTime() - blink.wantedAt > BLINK_STALE_MS) {
    blink.wantedAt = 0;
    return false;
  }
  if (!canBlink()) return false;
  blink.wantedAt = 0;
  return playHourlyBlink();
}

export function applyNight(now = new Date()) {
  const el = islandEl();
  if (!el) return;
  const night = !!settings.nightMode &&
    isNight(now.getHours() * 60 + now.getMinutes(), parseHM(settings.nightFrom), parseHM(settings.nightTo));
  el.classList.toggle("night", night);
}

function glance() {
  if (!settings.mascot) return;
  const eyes = document.querySelector("#island .slot.center .eyes");
  if (!eyes) return;
  eyes.classList.remove("look-l", "look-r");
  const r = Math.random();
  if (r < 0.25) eyes.classList.add("look-l");
  else if (r < 0.5) eyes.classList.add("look-r");
}

// One blink of the mascot's eyes. A short animation per blink, not an endless
// one: that would keep the page repainting at frame rate while it rests.
function mascotBlink() {
  if (!settings.mascot) return;
  const eyes = document.querySelector("#island .slot.center .eyes");
  if (!eyes || eyes.classList.contains("blink")) return;
  eyes.addEventListener("animationend", () => eyes.classList.remove("blink"), { once: true });
  eyes.classList.add("blink");
}

// The glances and blinks run only while the mascot is on: with it off they
// would wake the page twice every few seconds to do nothing.
const mascotTimers = [];

export function syncMascotTimers() {
  if (settings.mascot && !mascotTimers.length) {
    mascotTimers.push(setInterval(glance, GLANCE_MS), setInterval(mascotBlink, MASCOT_BLINK_MS));
  } else if (!settings.mascot && mascotTimers.length) {
    mascotTimers.splice(0).forEach(clearInterval);
  }
}
