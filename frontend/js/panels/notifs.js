// The "Notifications" panel: the desktop notifications that the reactions stored in
// state.notifications, newest first, each with the app's logo or coloured initial, deletable one by
// one or all at once. The reactions add entries; this panel only removes them. Opening it clears the
// unread count. Hears "notifications", "app-icons" and "notif-status" (all redraw); emits "unread" from show.
// Every field of an entry is outside text and goes in as text.

import { bus, state, save } from "../store.js";
import { h, fmtTime } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { appColor, appIcon } from "../appcolors.js";

const LEAVE_MS = 180;

function persist() {
  save("notifications", state.notifications);
}

function badge(app) {
  const logo = appIcon(app);
  if (logo) {
    return h("div.act-icon.has-logo.notif-badge", { title: app }, h("img.app-logo", { alt: "", src: logo }));
  }
  const letter = app ? Array.from(app)[0].toUpperCase() : "?";
  return h("div.act-icon.notif-badge", { style: { background: appColor(app) } }, letter);
}

function emptyReason() {
  const s = state.notifStatus || {};
  if (s.available) return "New notifications will show up here.";
  if (s.reason) return s.reason;
  return "Waiting for notification access…";
}

export default {
  id: "notifs",
  title: "Notifications",
  icon: "bell",

  mount(root) {
    this.countEl = h("span.muted");
    this.clearBtn = h("button.btn", {
      html: icon("trash"),
      onclick: () => {
        state.notifications = [];
        persist();
        this.render();
      },
    }, " Clear all");
    this.listEl = h("div.list.grow");
    root.append(
      h("div.col.notifs", null, [
        h("div.row", null, [h("div.panel-title", { text: "Notifications" }), this.countEl, h("div.grow"), this.clearBtn]),
        this.listEl,
      ]),
    );
    bus.on("notifications", () => this.render());
    bus.on("app-icons", () => this.render());
    // The empty list explains the listener's state, which may arrive after the panel was built.
    bus.on("notif-status", () => this.render());
    this.render();
  },

  render() {
    const list = state.notifications;
    const n = list.length;
    this.listEl.replaceChildren();
    this.countEl.textContent = n ? String(n) : "";
    this.clearBtn.hidden = n === 0;
    if (n === 0) {
      this.listEl.append(emptyState("bell", "No notifications yet", emptyReason()));
      return;
    }
    for (const entry of list) {
      const app = typeof entry.app === "string" ? entry.app : "";
      const rowEl = h("div.item");
      const del = h("button.icon-btn.sm", { title: "Delete", html: icon("x"), onclick: () => this.remove(entry, rowEl) });
      rowEl.append(
        badge(app),
        h("div.grow.col.notif-text", null, [
          h("div.row", null, [h("b.grow.ellipsis", { text: entry.title ?? "" }), h("span.time-tag", { text: fmtTime(entry.at) })]),
          h("div.muted.ellipsis.notif-body", { text: entry.body || app }),
        ]),
        h("div.act-btns", null, del),
      );
      this.listEl.append(rowEl);
    }
  },

  remove(entry, rowEl) {
    rowEl.classList.add("leaving");
    setTimeout(() => {
      // By identity: two notifications may read exactly alike.
      state.notifications = state.notifications.filter((x) => x !== entry);
      persist();
      this.render();
    }, LEAVE_MS);
  },

  show() {
    state.unread = 0;
    bus.emit("unread");
  },
};
