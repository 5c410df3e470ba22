// The "Markets" panel: a watch list of market symbols (price, day change, trend line;
// add, remove, drag to reorder) and, for the selected symbol, a price chart over the
// chosen range with a hover read-out. Quotes come from panels/stocks-data; the watch
// list and range are the `stocks` and `stockRange` settings. Hears "feature" (id
// "stocks": off empties the quote cache); emits nothing.
//
// Names, exchanges and error texts come from the service: text nodes only.

import { bus, settings, setSetting } from "../store.js";
import { h, fmtDate, fmtTime } from "../util.js";
import { icon } from "../icons.js";
import { sortable } from "../sortable.js";
import { RANGES, nameOf, fetchChart, clearCache, fmtPrice, fmtChange, fmtPct, tone, sparkPath } from "./stocks-data.js";
import { drawChart } from "./stocks-chart.js";
import { onZoomLanded } from "../page-zoom.js";

const GROUP = 3;
const REFRESH_MS = 60_000;
const ADD_ERROR_MS = 3_500;
const PLACEHOLDER = "Add symbol, e.g. BBCA.JK";
const SVG = "http://www.w3.org/2000/svg";

const symbols = () => (Array.isArray(settings.stocks) ? settings.stocks : []);
const chartAge = (range) => (range === "1d" || range === "5d" ? 55_000 : 300_000);

function spark(q) {
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", "0 0 60 22");
  svg.setAttribute("class", "st-spark " + tone(q.change));
  const path = document.createElementNS(SVG, "path");
  path.setAttribute("d", sparkPath(q.points));
  svg.append(path);
  return svg;
}

export default {
  id: "stocks",
  title: "Markets",
  icon: "chart",

  mount(root) {
    this.selected = null;
    this.shownSym = null;
    this.quote = null;
    this.rows = new Map();
    this.list = h("div.st-list");
    this.input = h("input.input.st-add", { type: "text", placeholder: PLACEHOLDER, spellcheck: "false" });
    this.input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") this.add();
    });
    this.name = h("div.st-name");
    this.symLine = h("div.st-sym");
    this.price = h("div.st-price.tnum");
    this.change = h("div.st-change.tnum");
    this.rangeBtns = h(
      "div.seg.st-ranges",
      null,
      Object.entries(RANGES).map(([key, r]) => h("button.st-range", { type: "button", "data-range": key, onclick: () => this.setRange(key) }, r.label)),
    );
    this.canvas = h("canvas.st-canvas");
    this.msg = h("div.st-msg");
    this.info = h("div.st-info");
    root.append(
      h("div.st", null, [
        h("div.st-left", null, [this.list, this.input]),
        h("div.st-right", null, [
          h("div.row.st-head", null, [
            h("div.grow", null, [this.name, this.symLine]),
            h("div.st-quote", null, [this.price, this.change]),
          ]),
          this.rangeBtns,
          h("div.st-chart", null, [this.canvas, this.msg]),
          h("div.row.st-foot", null, [h("span.grow", null, [this.info]), h("span", { text: "Yahoo Finance · may be delayed" })]),
        ]),
      ]),
    );
    this.canvas.addEventListener("pointermove", (e) => this.draw(e.offsetX));
    this.canvas.addEventListener("pointerleave", () => this.draw(null));
    // Drawn again at the device's pixels of a new zoom or window scale.
    onZoomLanded(() => {
      if (this.visible) this.draw(null);
    });
    sortable(this.list, { item: ".st-row", ignore: ".st-del", onSort: (keys) => setSetting("stocks", keys) });
    bus.on("feature", ({ id, on }) => {
      if (id === "stocks" && !on) clearCache();
    });
    this.markRange();
  },

  show() {
    this.paintList();
    this.loadList();
    this.loadChart();
    clearInterval(this.timer);
    this.timer = setInterval(() => {
      this.loadList();
      if (settings.stockRange === "1d" || settings.stockRange === "5d") this.loadChart();
    }, REFRESH_MS);
  },

  hide() {
    clearInterval(this.timer);
    this.timer = 0;
  },

  // ---- watch list ----

  paintList() {
    const list = symbols();
    if (!list.includes(this.selected)) this.selected = list[0] ?? null;
    this.rows.clear();
    if (!list.length) {
      this.list.replaceChildren(h("div.muted.st-none", { text: "Add a symbol below." }));
      return;
    }
    this.list.replaceChildren(
      ...list.map((sym) => {
        const name = h("div.st-row-name", { text: nameOf(sym) });
        const line = h("div.st-row-price.tnum", { text: "…" });
        const graph = h("div.st-row-spark");
        const row = h("div.st-row" + (sym === this.selected ? ".on" : ""), { "data-key": sym, title: "Click to view · drag to reorder" }, [
          h("div.grow", null, [name, line]),
          graph,
          h("button.st-del", { type: "button", title: "Remove", html: icon("x"), onclick: (e) => (e.stopPropagation(), this.remove(sym)) }),
        ]);
        row.addEventListener("click", () => this.select(sym));
        this.rows.set(sym, { name, line, graph });
        return row;
      }),
    );
  },

  async loadList() {
    const list = symbols();
    for (let i = 0; i < list.length; i += GROUP) {
      await Promise.all(list.slice(i, i + GROUP).map((sym) => this.loadRow(sym)));
    }
  },

  async loadRow(sym) {
    let q = null;
    let error = "";
    try {
      q = await fetchChart(sym, "1d");
    } catch (err) {
      error = err.message;
    }
    const row = this.rows.get(sym);
    if (!row) return;
    if (!q) {
      row.line.className = "st-row-price faint";
      row.line.textContent = error;
      return;
    }
    row.name.textContent = q.name;
    row.line.className = "st-row-price tnum";
    row.line.replaceChildren(fmtPrice(q.price) + "  ", h("span." + tone(q.change), { text: fmtPct(q) }));
    row.graph.replaceChildren(spark(q));
  },

  select(sym) {
    if (sym === this.selected) return;
    this.selected = sym;
    for (const el of this.list.querySelectorAll(".st-row")) el.classList.toggle("on", el.dataset.key === sym);
    this.loadChart();
  },

  remove(sym) {
    setSetting("stocks", symbols().filter((s) => s !== sym));
    this.paintList();
    this.loadList();
    this.loadChart();
  },

  async add() {
    const sym = this.input.value.trim().toUpperCase();
    if (!sym) return;
    if (symbols().includes(sym)) {
      this.input.value = "";
      this.select(sym);
      return;
    }
    this.input.disabled = true;
    try {
      await fetchChart(sym, "1d", 0);
      setSetting("stocks", [...symbols(), sym]);
      this.input.value = "";
      this.selected = sym;
      this.loadChart();
    } catch (err) {
      this.input.value = "";
      this.input.placeholder = "“" + sym + "”: " + err.message;
      setTimeout(() => (this.input.placeholder = PLACEHOLDER), ADD_ERROR_MS);
    }
    this.input.disabled = false;
    this.paintList();
    this.loadList();
  },

  // ---- chart ----

  markRange() {
    for (const b of this.rangeBtns.children) b.classList.toggle("on", b.dataset.range === settings.stockRange);
  },

  setRange(range) {
    setSetting("stockRange", range);
    this.markRange();
    this.loadChart();
  },

  async loadChart() {
    const sym = this.selected;
    const range = settings.stockRange;
    if (!sym) {
      this.quote = null;
      this.shownSym = null;
      this.draw(null);
      this.msg.textContent = "No symbols";
      return;
    }
    if (sym !== this.shownSym) {
      this.shownSym = sym;
      this.name.textContent = nameOf(sym);
      this.symLine.textContent = sym;
      this.price.textContent = "";
      this.change.textContent = "";
      this.info.textContent = "";
      this.msg.textContent = "Loading…";
    }
    let q;
    try {
      q = await fetchChart(sym, range, chartAge(range));
    } catch (err) {
      if (sym !== this.selected || range !== settings.stockRange) return;
      this.quote = null;
      this.draw(null);
      this.msg.textContent = "Couldn't load " + sym + ": " + err.message;
      return;
    }
    // A slow answer for an earlier selection or range must not replace the current one.
    if (sym !== this.selected || range !== settings.stockRange) return;
    this.quote = q;
    this.msg.textContent = q.points.length < 2 ? "No chart data for this range" : "";
    this.name.textContent = q.name;
    this.symLine.textContent = sym + (q.exchange ? " · " + q.exchange : "");
    this.price.replaceChildren(fmtPrice(q.price), h("small", { text: q.currency ? " " + q.currency : "" }));
    this.change.className = "st-change tnum " + tone(q.change);
    this.change.textContent = fmtChange(q);
    const parts = [];
    if (range === "1d" && Number.isFinite(q.low) && Number.isFinite(q.high)) parts.push("Day " + fmtPrice(q.low) + " – " + fmtPrice(q.high));
    parts.push((range === "1d" ? "Prev close" : "Start") + " " + fmtPrice(q.base));
    if (q.time) parts.push("as of " + fmtDate(q.time, { month: "short", day: "numeric" }) + " " + fmtTime(q.time));
    this.info.textContent = parts.join(" · ");
    this.draw(null);
  },

  draw(hoverX) {
    drawChart(this.canvas, this.quote, settings.stockRange, hoverX);
  },
};
