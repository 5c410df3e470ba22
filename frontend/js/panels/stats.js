// The "Screen time" panel: the apps by foreground time over today, 7 or 30 days (the range
// stored under "statsRange"), and a card with the last seven days as a bar chart, their
// average and scale, and a reset that asks for a second click. The counting lives in
// services/stats; the apps' icons come from the host once and are kept under "statIcons"
// (null where the host has none); one the host failed to give is asked again a minute later.
// Hears "stats-tick" (a repaint at most every 15 s while shown); emits nothing itself
// (resetting makes the service emit "stats-tick").
//
// App names and paths come from the system: text nodes and attributes only.

import { bus, load, save } from "../store.js";
import { h, hashColor } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { isImageUrl } from "../appcolors.js";
import { loadIcons, readIconAnswer, smallEdge, tooSmall } from "./apps-icons.js";
import { prettyApp } from "./apps-list.js";
import { paths, totals, daily, fmtDuration, resetStats } from "../services/stats.js";
import { weekChart } from "./stats-week.js";

const RANGES = [[1, "Today"], [7, "7 days"], [30, "30 days"]];
const SHOWN_ROWS = 40;
const ICON_BATCH = 12;
const TICK_REPAINT_MS = 15_000;
const RESET_ARMED_MS = 2_500;
const RESET_TITLE = "Reset statistics";
// How long an app whose icon the host failed to give waits before it is asked again: the
// repaint after each batch would ask at once, and a failing host on every repaint.
const ICON_RETRY_MS = 60_000;

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const storedRange = () => {
  const r = load("statsRange", 1);
  return RANGES.some(([days]) => days === r) ? r : 1;
};
const knownPath = (app) => (Object.hasOwn(paths, app) && typeof paths[app] === "string" ? paths[app] : "");

export default {
  id: "stats",
  title: "Screen time",
  icon: "stats",

  mount(root) {
    this.range = storedRange();
    const icons = load("statIcons", {});
    this.icons = isRecord(icons) ? icons : {};
    this.loadingIcons = false;
    this.iconFailedAt = new Map(); // app -> when the host last gave no usable icon
    this.painted = false;
    this.paintedAt = 0;
    this.weekSignature = "";
    this.total = h("span.muted.stats-total.tnum");
    this.rangeBtns = h(
      "div.seg.stats-ranges",
      null,
      RANGES.map(([days, label]) => h("button.stats-range", { type: "button", "data-days": days, onclick: () => this.setRange(days) }, label)),
    );
    this.list = h("div.list.stats-list");
    this.resetBtn = h("button.icon-btn.sm.stats-reset", { type: "button", title: RESET_TITLE, html: icon("trash"), onclick: () => this.reset() });
    this.chart = h("div.stats-chart");
    this.average = h("span.stats-avg");
    this.scale = h("span.stats-scale");
    root.append(
      h("div.stats", null, [
        h("div.stats-main", null, [
          h("div.row.stats-head", null, [h("span.panel-title", { text: "Screen time" }), this.total, h("span.grow"), this.rangeBtns]),
          this.list,
        ]),
        h("div.card.stats-week", null, [
          h("div.row", null, [h("span.muted.grow", { text: "Last 7 days" }), this.resetBtn]),
          this.chart,
          h("div.row.stats-foot", null, [this.average, h("span.grow"), this.scale]),
        ]),
      ]),
    );
    this.markRange();
    bus.on("stats-tick", () => {
      if (this.visible && Date.now() - this.paintedAt >= TICK_REPAINT_MS) this.render({ quiet: true });
    });
  },

  show() {
    this.render();
  },

  markRange() {
    for (const b of this.rangeBtns.children) b.classList.toggle("on", Number(b.dataset.days) === this.range);
  },

  setRange(days) {
    if (days === this.range && this.painted) return;
    this.range = days;
    save("statsRange", days);
    this.markRange();
    this.render();
  },

  reset() {
    if (!this.resetTimer) {
      this.resetBtn.classList.add("danger");
      this.resetBtn.title = "Click again to delete all statistics";
      this.resetTimer = setTimeout(() => this.disarmReset(), RESET_ARMED_MS);
      return;
    }
    this.disarmReset();
    resetStats();
    // Its "stats-tick" may fall within the 15 s between repaints: an emptied list shows at once.
    this.render();
  },

  disarmReset() {
    clearTimeout(this.resetTimer);
    this.resetTimer = 0;
    this.resetBtn.classList.remove("danger");
    this.resetBtn.title = RESET_TITLE;
  },

  // Rows fade in when the view changes (shown, another range, a reset); a repaint for new
  // counts or icons is quiet, or the whole list would fade in again every 15 s while counting.
  render({ quiet = false } = {}) {
    this.list.classList.toggle("quiet", quiet);
    this.painted = true;
    this.paintedAt = Date.now();
    const rows = totals(this.range);
    const sum = rows.reduce((a, [, secs]) => a + secs, 0);
    this.total.textContent = sum > 0 ? fmtDuration(sum) + " total" : "";
    if (!rows.length) {
      this.list.replaceChildren(emptyState("stats", "No data yet", "Keep using your computer — time spent in each app shows up here."));
    } else {
      const shown = rows.slice(0, SHOWN_ROWS);
      const top = shown[0][1];
      this.list.replaceChildren(...shown.map(([app, secs]) => this.row(app, secs, top)));
      this.requestIcons(shown.map(([app]) => app));
    }
    this.renderWeek();
  },

  row(app, secs, top) {
    const fill = h("i.stats-fill", { style: { width: Math.max(2, (secs / top) * 100) + "%" } });
    return h("div.item.stats-row", { title: knownPath(app) || app, "data-key": app }, [
      this.tile(app),
      h("div.grow", null, [
        h("div.row.stats-line", null, [h("b.grow.stats-name", { text: prettyApp(app) }), h("span.muted.tnum.stats-time", { text: fmtDuration(secs) })]),
        h("div.stats-track", null, fill),
      ]),
    ]);
  },

  tile(app) {
    const url = Object.hasOwn(this.icons, app) ? this.icons[app] : null;
    if (isImageUrl(url)) return h("div.app-icon.sm.stats-ic", null, h("img", { src: url, alt: "", draggable: "false" }));
    const first = Array.from(prettyApp(app))[0];
    return h("div.app-icon.sm.letter.stats-ic", { style: { "--c": hashColor(app) }, text: first ? first.toUpperCase() : "?" });
  },

  // The icons of shown apps the host has not been asked for yet, 12 at a time; a repaint after
  // each batch asks for the next.
  async requestIcons(apps) {
    if (this.loadingIcons) return;
    // At the device's pixels; one stored at a smaller zoom is asked again.
    const edge = smallEdge();
    const now = Date.now();
    const stale = (app) => !Object.hasOwn(this.icons, app) || tooSmall(this.icons[app], edge);
    const backingOff = (app) => now - (this.iconFailedAt.get(app) ?? -Infinity) < ICON_RETRY_MS;
    const missing = apps.filter((app) => stale(app) && !backingOff(app) && knownPath(app)).slice(0, ICON_BATCH);
    if (!missing.length) return;
    this.loadingIcons = true;
    try {
      const reply = await loadIcons(missing.map(knownPath), edge);
      for (let i = 0; i < missing.length; i++) await this.takeIcon(missing[i], reply[i], edge);
      save("statIcons", this.icons);
    } finally {
      this.loadingIcons = false;
    }
    if (this.visible) this.render({ quiet: true });
  },

  // The host's answer for an app's icon. Only its null says it has none; no answer (a failed or
  // short reply), another value or a picture that does not load leave what the app had, a
  // smaller icon still in use, and it is asked again later; so does a null for an app whose
  // icon the host gave before.
  async takeIcon(app, answer, edge) {
    const got = await readIconAnswer(answer, edge);
    if (got) {
      this.icons[app] = got;
      this.iconFailedAt.delete(app);
    } else if (got === null && !isImageUrl(this.icons[app])) {
      this.icons[app] = null;
    } else {
      this.iconFailedAt.set(app, Date.now());
    }
  },

  renderWeek() {
    const week = weekChart(daily(7));
    if (week.signature === this.weekSignature) return;
    this.weekSignature = week.signature;
    this.chart.replaceChildren(
      ...week.bars.map((b) =>
        h("div.stats-day" + (b.today ? ".today" : ""), { title: b.tip }, [
          h("div.stats-col", null, h("i.stats-bar", { style: { height: b.pct + "%" } })),
          h("span.stats-label", { text: b.label }),
        ]),
      ),
    );
    this.average.textContent = week.average;
    this.scale.textContent = week.scale;
  },
};
