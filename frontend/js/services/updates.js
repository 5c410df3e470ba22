// Self-update. A stand-in until the service is built: it never checks, so nothing is offered.

import { invoke } from "../bridge.js";

/** The built-in address of the update feed. */
export const UPDATE_FEED = "https://zarvel-notch.app/update.json";

/** The update state shared with the start-up module and the settings panel. */
export const update = {
  current: "1.0.0",
  latest: null,
  status: "idle",
  error: "",
  checkedAt: 0,
  links: {},
  progress: null,
  installed: true,
};

/** Starts the update checks; called once at start-up. */
export async function startUpdates() {}

/** Reads the update feed; resolves to `update`. */
export async function checkForUpdates() {
  return update;
}

/** Installs the latest version. */
export async function installUpdate() {}

/** Puts the latest offer off. */
export function dismissUpdate() {}

// Major, minor and patch as numbers; enough for the stand-in's offers.
const versionParts = (v) => String(v ?? "").replace(/^v/, "").split("-")[0].split(".").map(Number);

/** Whether the latest version read is newer than the running one. */
export function updateAvailable() {
  if (!update.latest) return false;
  const [a, b] = [versionParts(update.latest.version), versionParts(update.current)];
  for (let i = 0; i < 3; i++) if ((a[i] || 0) !== (b[i] || 0)) return (a[i] || 0) > (b[i] || 0);
  return false;
}

/** Whether this copy can install an update by itself. */
export function canSelfUpdate() {
  return update.installed !== false;
}

/** Opens a safe https link in the browser; anything else does nothing. */
export function openLink(url) {
  if (typeof url !== "string" || !/^https:\/\/[^\s]+$/i.test(url.trim())) return;
  invoke("open_url", { url: url.trim() }).catch((e) => console.error("openLink", e));
}
