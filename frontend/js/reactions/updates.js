// reactions/updates: the update service's news as cards: an offer, the
// progress of an install, its failure and the "updated" note after a restart;
// the "settings" tab dot while an offer waits; and opening the Settings on its
// Updates group. Hears (wired at start-up): "update", "update-available",
// "update-failed", "updated", "settings". Emits "settings-focus".

import { bus, settings } from "../store.js";
import { fmtBytes } from "../util.js";
import { expand, openSticky } from "../island.js";
import { showActivity, wholeCard } from "../activity.js";
import { icon } from "../icons.js";
import { setTabDot } from "../panels/index.js";
import { checkForUpdates, installUpdate, dismissUpdate, openLink, canSelfUpdate, update } from "../services/updates.js";
import { tinted, row, button } from "../cards.js";

export function openUpdatesGroup() {
  expand("settings");
  bus.emit("settings-focus", "updates");
}

// A check the user asked for (tray, menu): the Settings stay open on the Updates group.
export function startUpdateCheck() {
  openSticky("settings");
  bus.emit("settings-focus", "updates");
  Promise.resolve()
    .then(() => checkForUpdates({ manual: true }))
    .catch((e) => console.error("update check", e));
}

const releasePage = () => openLink(update.latest && update.latest.page, "the website");

export function onUpdateAvailable(offer) {
  if (!offer || offer.manual || !offer.latest) return;
  const latest = offer.latest;
  if (latest.version === settings.updateDismissed) return;
  const self = canSelfUpdate();
  showActivity({
    key: "update",
    title: "Update available · v" + latest.version,
    sub: (latest.notes && latest.notes[0]) || "A new version of zarvel notch is ready",
    right: row(
      button("Later", "later"),
      self ? button("Update", "update", { primary: true }) : button("Download", "site", { primary: true }),
    ),
    w: 480, duration: 15000, priority: 4, nudge: "bump",
    icon: tinted("download", "var(--accent)"),
    iconBg: "color-mix(in srgb, var(--accent) 18%, transparent)",
    onClick: (act) => {
      if (act === "update") installUpdate();
      else if (act === "site") releasePage();
      else if (act === "later") dismissUpdate();
      else openUpdatesGroup();
    },
  });
}

// The progress and the failure cards share the key "update-progress", so each
// replaces the other in place: both state every field (wholeCard), so a retry's
// progress card keeps nothing of the failure card before it, its click action
// least of all.
export function onUpdateState(u) {
  if (!u) return;
  setTabDot("settings", u.status === "available" && !!u.latest && u.latest.version !== settings.updateDismissed);
  if (u.status !== "installing" || !u.progress) return;
  const p = u.progress;
  const downloading = p.stage === "download";
  const known = downloading && p.total > 0;
  let title = "Installing update…";
  let sub = "zarvel notch restarts by itself in a moment";
  if (p.stage === "verify") {
    title = "Checking the download…";
    sub = "Making sure the file is genuine";
  } else if (downloading) {
    title = "Downloading v" + ((u.latest && u.latest.version) || "");
    sub = p.total > 0 ? fmtBytes(p.done) + " of " + fmtBytes(p.total) : fmtBytes(p.done);
  }
  showActivity(wholeCard({
    key: "update-progress",
    title,
    sub,
    right: known ? Math.round((p.done / p.total) * 100) + "%" : null,
    w: 440, duration: 180000, priority: 8, dismissOnClick: false, cls: known ? "" : "busy",
    bar: known ? Math.min(1, p.done / p.total) : 0.34,
    icon: icon(p.stage === "install" ? "refresh" : "download"),
    iconBg: "var(--accent)",
  }));
}

export function onUpdateFailed(text) {
  const msg = String(text ?? "");
  const self = canSelfUpdate();
  showActivity(wholeCard({
    key: "update-progress",
    title: "Update failed",
    sub: msg.charAt(0).toUpperCase() + msg.slice(1),
    right: row(
      button("Website", "site", { primary: !self, title: "Download it from the website" }),
      self ? button("Retry", "retry", { primary: true }) : null,
    ),
    cls: "wrap2", w: 480, duration: 10000, priority: 8,
    icon: tinted("warn", "var(--red)"),
    iconBg: "rgba(255,69,58,.16)",
    onClick: (act) => {
      if (act === "retry") installUpdate();
      else if (act === "site") releasePage();
      else openUpdatesGroup();
    },
  }));
}

export function onUpdated(n) {
  if (!n) return;
  showActivity({
    key: "updated",
    title: "Updated to v" + n.to,
    sub: (n.notes && n.notes[0]) || "You're on the latest version of zarvel notch",
    w: 440, duration: 6000, priority: 5, nudge: "bump",
    icon: tinted("check", "var(--green)"),
    iconBg: "rgba(48,209,88,.16)",
    onClick: openUpdatesGroup,
  });
}

export function onUpdateSetting({ key } = {}) {
  if (key === "updateDismissed") setTabDot("settings", false);
}
