// The expanded island's panel view: the registry of panels, the tab bar (order, visibility by
// feature switch, drag reordering, dots, scrolling), the header's status area and which panel is
// current. Each panel is mounted at most once per page life, the first time its tab is visible.
//
// Hears on the bus: "open-tab", "feature", "settings" (key "tabOrder"), "mode", "pin", "weather".
// Emits nothing itself; a tab drag stores the new order through reorderTabs, whose "settings"
// event brings the sync back here. Runs on the page's script thread only.

import { bus, state, featureOn, load, save, tabOrder, reorderTabs } from "../store.js";
import { island, togglePin } from "../island.js";
import { h, $, fmtTime, fmtDate, setText } from "../util.js";
import { sortable } from "../sortable.js";
import { icon, batteryIcon, weatherEmoji } from "../icons.js";

import { PANEL_REGISTRY } from "./registry.js";
import media from "./media.js";
import apps from "./apps.js";
import notifs from "./notifs.js";
import shelf from "./shelf.js";
import timer from "./timer.js";
import todo from "./todo.js";
import notes from "./notes.js";
import clip from "./clip.js";
import calc from "./calc.js";
import reminders from "./reminders.js";
import stocks from "./stocks.js";
import stats from "./stats.js";
import system from "./system.js";
import live from "./live.js";
import misc from "./misc.js";
import settings from "./settings.js";

// Static imports, so the list is complete when this module has run (a dynamic import would
// let the page's load event come before start-up). The order is the registry's.
const MODULES = { media, apps, notifs, shelf, timer, todo, notes, clip, calc, reminders, stocks, stats, system, live, misc, settings };

/** Every panel in the default tab order. */
export const PANELS = PANEL_REGISTRY.map(({ id }) => MODULES[id]);

const CROWDED = 10;
const VERY_CROWDED = 14;

let current = null;
const dots = new Set();
let crowded = false;

const byId = (id) => PANELS.find((p) => p.id === id);

function ordered() {
  return tabOrder().map(byId).filter(Boolean);
}

function visible() {
  return ordered().filter((p) => featureOn(p.id));
}

const tabsEl = () => $("#island .exp-head .tabs");
const headEl = () => $("#island .exp-head");
const isExpanded = () => island.mode === "expanded";

// The view keeps each panel's `visible` (shown in the open island) for the panel to read.
function showPanel(p) {
  p.visible = true;
  if (p.show) p.show();
}

function hidePanel(p) {
  p.visible = false;
  if (p.hide) p.hide();
}

function mountPanel(p) {
  if (p.el) return;
  const section = h("section.panel.panel-" + p.id);
  $("#island .panels").append(section);
  const tab = h("button.tab", { title: p.title + " · drag to reorder", "data-key": p.id, html: icon(p.icon), onclick: () => openTab(p.id) });
  p.el = section;
  p.tab = tab;
  try {
    p.mount(section);
  } catch (e) {
    // A panel that fails to build keeps what it built; the others must still come up.
    console.error("panel", p.id, e);
  }
  if (dots.has(p.id)) paintDot(p, true);
}

function syncTabs() {
  const list = visible();
  const shown = new Set(list);
  for (const p of PANELS) {
    if (shown.has(p)) {
      mountPanel(p);
      p.el.hidden = false;
      if (p.enable) p.enable();
    } else if (p.el) {
      if (current === p) {
        p.el.classList.remove("on");
        p.tab.classList.remove("on");
        hidePanel(p);
        current = null;
      }
      p.el.hidden = true;
      p.tab.remove();
      if (p.disable) p.disable();
    }
  }
  const bar = tabsEl();
  for (const p of list) bar.append(p.tab);
  crowded = list.length > CROWDED;
  headEl().classList.toggle("crowded", crowded);
  headEl().classList.toggle("very-crowded", list.length > VERY_CROWDED);
  if (!current) openTab(load("tab", "media"));
  renderHeader();
}

/** Makes the panel `id` current; an id of no visible panel keeps the current one or opens the first. */
export function openTab(id) {
  const list = visible();
  const target = list.find((p) => p.id === id) || (list.includes(current) ? current : list[0]);
  if (!target || target === current) return;
  if (current && current.el) {
    current.el.classList.remove("on");
    current.tab.classList.remove("on");
    hidePanel(current);
  }
  current = target;
  target.el.classList.add("on");
  target.tab.classList.add("on");
  scrollTabIntoView(target.tab);
  save("tab", target.id);
  if (isExpanded()) showPanel(target);
}

function scrollTabIntoView(tab) {
  const bar = tabsEl();
  if (bar.scrollWidth <= bar.clientWidth) return;
  const left = tab.offsetLeft - bar.offsetLeft;
  const right = left + tab.offsetWidth;
  if (left < bar.scrollLeft) bar.scrollLeft = left - 4;
  else if (right > bar.scrollLeft + bar.clientWidth) bar.scrollLeft = right - bar.clientWidth + 4;
}

function paintDot(p, on) {
  const dot = p.tab.querySelector(".tab-dot");
  if (on && !dot) p.tab.append(h("i.tab-dot"));
  else if (!on && dot) dot.remove();
}

/** Shows or removes the red dot on a tab; remembered for panels that are not mounted yet. */
export function setTabDot(id, on) {
  if (on) dots.add(id);
  else dots.delete(id);
  const p = byId(id);
  if (p && p.tab) paintDot(p, !!on);
}

function renderHeader() {
  const head = headEl();
  if (!head) return;
  const now = new Date();
  setText($(".head-clock", head), crowded ? fmtTime(now) : fmtDate(now) + "  " + fmtTime(now));
  const w = state.weather;
  setText($(".head-weather", head), w ? weatherEmoji(w.code, w.isDay) + " " + Math.round(w.temp) + "°" : "");
  const bat = state.sys && state.sys.battery;
  const batEl = $(".head-battery", head);
  // Rebuilt only when what it shows changes: the header is drawn every second.
  const shown = bat && bat.has ? `${Math.round(bat.percent)}:${!!bat.charging}` : "";
  if (batEl.dataset.shown === shown) return;
  batEl.dataset.shown = shown;
  batEl.replaceChildren();
  if (bat && bat.has) {
    const pct = Math.round(bat.percent);
    batEl.append(document.createTextNode(pct + "% "));
    batEl.insertAdjacentHTML("beforeend", batteryIcon(pct, !!bat.charging, 24));
  }
}

function paintPin(pinned) {
  const pin = $("#island .exp-head .pin");
  pin.innerHTML = icon(pinned ? "pinFill" : "pin");
  pin.classList.toggle("on", !!pinned);
}

/** Builds the tabs, opens the saved tab and installs the view's listeners and timers; once. */
// The panel tick and the header clock run only while the panel is open: a
// collapsed island has no timer of ours waking the page four times a second.
let tickTimer = 0;
let headerTimer = 0;

function startTicks() {
  if (tickTimer) return;
  tickTimer = setInterval(() => {
    if (isExpanded() && current && current.tick) current.tick();
  }, 250);
  headerTimer = setInterval(() => {
    if (isExpanded()) renderHeader();
  }, 1000);
}

function stopTicks() {
  clearInterval(tickTimer);
  clearInterval(headerTimer);
  tickTimer = 0;
  headerTimer = 0;
}

export function initPanels() {
  syncTabs();
  openTab(load("tab", "media"));

  const bar = tabsEl();
  sortable(bar, { item: ".tab", onSort: (keys) => reorderTabs(keys) });

  bar.addEventListener(
    "wheel",
    (e) => {
      if (bar.scrollWidth <= bar.clientWidth) return;
      e.preventDefault();
      bar.scrollLeft += e.deltaY || e.deltaX;
    },
    { passive: false },
  );

  const pin = $("#island .exp-head .pin");
  paintPin(false);
  pin.addEventListener("click", () => togglePin());
  bus.on("pin", (v) => paintPin(v));

  bus.on("open-tab", (id) => openTab(id));
  bus.on("feature", () => syncTabs());
  bus.on("settings", (c) => {
    if (c && c.key === "tabOrder") syncTabs();
  });

  bus.on("mode", ({ mode, prev } = {}) => {
    if (mode === "expanded") {
      startTicks();
      renderHeader();
      if (current) showPanel(current);
    } else if (prev === "expanded") {
      stopTicks();
      if (current) hidePanel(current);
    }
  });

  if (isExpanded()) startTicks();
  bus.on("weather", () => renderHeader());
}
