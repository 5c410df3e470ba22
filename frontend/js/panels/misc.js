// The "Misc: features" panel: the switchboard of the optional tabs and extra features, one card
// each. A click flips the feature through setFeature; dragging the tab cards reorders the tabs (the
// same order as the tab bar's); "Defaults" restores both. Stores nothing of its own.
// Hears "feature" (repaints the switches) and "settings" with key "tabOrder" (reorders the cards);
// emits "feature" and "settings" through the store.

import { bus, featureOn, setFeature, DEFAULT_FEATURES, tabOrder, reorderTabs, setSetting } from "../store.js";
import { h } from "../util.js";
import { icon } from "../icons.js";
import { sortable } from "../sortable.js";

// The public lyrics service the Music panel asks, named so the user knows where titles go.
const LYRICS_HOST = "lrclib.net";

export const TABS = Object.freeze([
  ["media", "Music", "music", "Now playing, controls & lyrics"],
  ["apps", "Quick Launch", "grid", "Your favorite apps & sites"],
  ["notifs", "Notifications", "bell", "Notification history"],
  ["shelf", "Shelf", "tray", "Drop files to keep them handy"],
  ["timer", "Timer", "timer", "Countdown & Pomodoro"],
  ["todo", "To-do", "checklist", "Tasks with priority flags"],
  ["notes", "Notes", "note", "Multiple rich-text notes"],
  ["clip", "Clipboard", "clip", "Copied text & screenshots"],
  ["calc", "Calculator", "calc", "Quick math with history"],
  ["reminders", "Reminders", "alarm", "Repeating reminders"],
  ["stocks", "Markets", "chart", "IHSG, Gold, KOSPI, NASDAQ…"],
  ["stats", "Screen time", "stats", "How long you use each app"],
  ["system", "System", "cpu", "CPU, RAM, network, battery"],
  ["live", "Live", "live", "Stopwatch & live widgets"],
]);

export const EXTRAS = Object.freeze([
  ["lyrics", "Lyrics", "lyrics", "Synced lyrics in Music (" + LYRICS_HOST + ")"],
  ["greeting", "Startup greeting", "sparkle", "Eyes + “Good morning” when the app starts"],
  ["hourlyBlink", "Hourly blink", "eye", "The eyes pop up and blink on the notch every hour"],
  ["clipImages", "Screenshots in clipboard", "image", "Keep copied images & screenshots"],
  ["shotActivity", "Screenshot pop-up", "scissors", "Show a preview on the notch when you take one"],
]);

function card([id, name, iconName, description]) {
  return h("div.misc-card", { "data-key": id, title: description, onclick: () => setFeature(id, !featureOn(id)) }, [
    h("span.misc-ic", { html: icon(iconName) }),
    h("span.misc-txt", null, [h("b.misc-name", { text: name }), h("span.misc-desc", { text: description })]),
    h("span.switch.misc-sw", { "data-id": id }),
  ]);
}

/** Sets every switch back to its default, one "feature" event per change, and the default tab order. */
export function restoreDefaults() {
  for (const [id, on] of Object.entries(DEFAULT_FEATURES)) {
    if (featureOn(id) !== on) setFeature(id, on);
  }
  setSetting("tabOrder", []);
}

export default {
  id: "misc",
  title: "Misc: features",
  icon: "sliders",

  mount(root) {
    this.tabGrid = h("div.misc-grid.misc-tabs", null, TABS.map(card));
    const extrasGrid = h("div.misc-grid.misc-extras", null, EXTRAS.map(card));
    sortable(this.tabGrid, {
      item: ".misc-card",
      onSort: (keys) => reorderTabs(keys),
    });
    root.append(
      h("div.misc", null, [
        h("div.row.misc-top", null, [
          h("span.panel-title", { text: "Features" }),
          h("span.misc-hint", { text: "Click to turn on/off · drag to reorder (also on the tab bar)" }),
          h("span.grow"),
          h("button.btn.misc-defaults", { type: "button", title: "Default tabs and order", html: icon("refresh"), onclick: restoreDefaults }, " Defaults"),
        ]),
        h("div.misc-h", { text: "Tabs" }),
        this.tabGrid,
        h("div.misc-h", { text: "Extras" }),
        extrasGrid,
        h("div.misc-foot", { text: "Settings and Misc are always shown." }),
      ]),
    );
    this.root = root;
    bus.on("feature", () => this.paint());
    bus.on("settings", (e) => {
      if (e && e.key === "tabOrder") this.order();
    });
    this.order();
    this.paint();
  },

  order() {
    const cards = new Map([...this.tabGrid.children].map((el) => [el.dataset.key, el]));
    for (const id of tabOrder()) {
      if (cards.has(id)) this.tabGrid.append(cards.get(id));
    }
  },

  paint() {
    for (const cardEl of this.root.querySelectorAll(".misc-card")) {
      const on = featureOn(cardEl.dataset.key);
      cardEl.classList.toggle("on", on);
      cardEl.querySelector(".switch").classList.toggle("on", on);
    }
  },
};
