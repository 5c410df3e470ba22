// The "Live: stopwatch & widgets" panel: the stopwatch with its laps on the left, the
// user's live widgets with their last values on the right. The readings come from
// services/live (`state.live`), the stopwatch from services/timers. Hears "live",
// "timers" and "settings" (key "liveWidgets"); emits "open-tab" for the Edit button.
//
// Widget names, icons, values and errors are outside text: text nodes only.

import { bus, settings, state } from "../store.js";
import { h, fmtMs, pad } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { sw, swElapsed, swToggle, swLap, swReset } from "../services/timers.js";

const SHOWN_LAPS = 20;

/** The stopwatch's text: minutes and seconds (hours from one hour on), then hundredths. */
export function swText(ms) {
  return fmtMs(ms) + "." + pad(Math.floor((ms % 1000) / 10));
}

export default {
  id: "live",
  title: "Live: stopwatch & widgets",
  icon: "live",

  mount(root) {
    this.time = h("div.sw-time.tnum", { text: swText(0) });
    this.startBtn = h("button.btn.sw-start", { type: "button", onclick: swToggle }, "Start");
    this.laps = h("div.sw-laps");
    this.widgets = h("div.list.live-list");
    root.append(
      h("div.live", null, [
        h("div.card.sw", null, [
          h("div.row.live-head", null, [h("span.sw-ic", { html: icon("stopwatch") }), h("span.muted", { text: "Stopwatch / game timer" })]),
          this.time,
          h("div.row", null, [
            this.startBtn,
            h("button.btn.sw-lap", { type: "button", onclick: swLap }, "Lap"),
            h("button.btn.sw-reset", { type: "button", onclick: swReset }, "Reset"),
          ]),
          this.laps,
        ]),
        h("div.live-side", null, [
          h("div.row.live-head", null, [
            h("span.muted.grow", { text: "Live widgets" }),
            h("button.btn.live-edit", { type: "button", onclick: () => bus.emit("open-tab", "settings") }, [h("span", { html: icon("gear") }), "Edit"]),
          ]),
          this.widgets,
        ]),
      ]),
    );
    // A new reading repaints quietly: every poll would otherwise fade all the rows in again.
    bus.on("live", () => this.paintWidgets({ quiet: true }));
    bus.on("settings", ({ key }) => {
      if (key === "liveWidgets") this.paintWidgets();
    });
    bus.on("timers", () => this.paintStopwatch());
    this.paintWidgets();
    this.paintStopwatch();
  },

  paintWidgets({ quiet = false } = {}) {
    this.widgets.classList.toggle("quiet", quiet);
    const list = Array.isArray(settings.liveWidgets) ? settings.liveWidgets.filter((w) => w && typeof w === "object") : [];
    if (!list.length) {
      this.widgets.replaceChildren(
        emptyState("live", "No widgets yet", "Add a JSON widget (live scores, server status, crypto prices…) in Settings → Data."),
      );
      return;
    }
    this.widgets.replaceChildren(
      ...list.map((w) => {
        const v = w.name && Object.hasOwn(state.live, w.name) ? state.live[w.name] : null;
        const value = v && v.error ? h("div.live-value.live-error", { text: v.error }) : h("div.live-value", { text: v && v.text !== undefined ? v.text : "Loading…" });
        return h("div.item.live-row", null, [
          h("div.live-tile", { text: String(w.icon || "●") }),
          h("div.grow", null, [h("div.live-name", { text: String(w.name ?? "") }), value]),
        ]);
      }),
    );
  },

  paintStopwatch() {
    this.startBtn.textContent = sw.running ? "Pause" : swElapsed() > 0 ? "Resume" : "Start";
    this.startBtn.classList.toggle("running", Boolean(sw.running));
    const laps = Array.isArray(sw.laps) ? sw.laps : []; // newest first
    this.laps.replaceChildren(
      ...laps.slice(0, SHOWN_LAPS).map((lap, i) =>
        h("div.row.sw-lap-row", null, [
          h("span.grow", { text: "Lap " + (laps.length - i) }),
          h("span.tnum", { text: swText(lap.d || 0) + "   " + swText(lap.t || 0) }),
        ]),
      ),
    );
  },

  tick() {
    this.time.textContent = swText(swElapsed());
  },
};
