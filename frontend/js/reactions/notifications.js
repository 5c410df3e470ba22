// reactions/notifications: the desktop's notifications. Each "notif" goes to
// the front of the stored list (40 kept, without its icon), counts as unread,
// lights the tab dot and, when wanted, shows a card with the app's logo or
// initial. "notif-status" becomes state. Emits "notif-status" (mirror),
// "notifications" and "unread"; hears "unread" (wired at start-up).

import { bus, settings, state, save } from "../store.js";
import { h } from "../util.js";
import { expand } from "../island.js";
import { showActivity } from "../activity.js";
import { appColor, appIcon, isImageUrl, rememberIcon } from "../appcolors.js";
import { setTabDot } from "../panels/index.js";
import { keep } from "./host-state.js";

const NOTIF_KEEP = 40;

export function onNotifStatus(s) {
  keep("notif-status", "notifStatus", s);
}

export function onUnread() {
  setTabDot("notifs", state.unread > 0);
}

export function onNotif(payload) {
  const { icon: logoUrl, ...n } = payload || {};
  const app = typeof n.app === "string" ? n.app : "";
  let logo = "";
  if (isImageUrl(logoUrl)) {
    Promise.resolve(rememberIcon(app, logoUrl)).catch(() => {});
    logo = logoUrl;
  } else {
    logo = appIcon(app);
  }
  state.notifications = [{ ...n, at: Date.now() }, ...state.notifications].slice(0, NOTIF_KEEP);
  save("notifications", state.notifications);
  bus.emit("notifications");
  state.unread += 1;
  bus.emit("unread");
  setTabDot("notifs", true);
  if (!settings.notifShow) return;
  const hasLogo = isImageUrl(logo);
  showActivity({
    key: "notif-" + n.id,
    title: n.title,
    sub: settings.notifPreview ? n.body || app : "New message from " + app,
    right: h("span.faint.notif-app.ellipsis", null, app),
    w: 420, duration: 5000, priority: 2, nudge: "wiggle", cls: hasLogo ? "has-logo" : "",
    icon: hasLogo
      ? h("img.app-logo", { alt: "", src: logo })
      : h("div.letter", { style: { background: appColor(app) } }, app ? Array.from(app)[0].toUpperCase() : "?"),
    onClick: () => expand("notifs"),
  });
}
