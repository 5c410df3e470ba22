// menu: the pill's right-click menu (#ctx). Opens on the bus "context-menu",
// closes on a press outside it, on "outside-press" and a moment after the
// pointer leaves the island; while open it holds the island (holdIsland) and
// the window's clickable rectangle covers it, measured again once it has grown
// in and after a change of the page's zoom. Start-up wires the bus and host
// events to openMenu, closeMenu and onHoverForMenu, and calls wireMenu once.

import { send } from "./bridge.js";
import { featureOn, state } from "./store.js";
import { $, h } from "./util.js";
import { island, holdIsland, openSticky, setPaused, reportHit } from "./island.js";
import { icon } from "./icons.js";
import { startUpdateCheck } from "./reactions/updates.js";
import { onZoomLanded } from "./page-zoom.js";

const MENU_LEAVE_MS = 350;

// Room kept free above and below the menu, inside the window.
const MENU_MARGIN = 8;

// Rows in order; null is the separator; a row with a feature shows only while it is on, one
// that needs the tray only while the host shows the tray icon (a pause is resumed there).
const CTX_ITEMS = [
  { label: "Open panel", icon: "open", run: () => openSticky() },
  { label: "Quick Launch", icon: "grid", run: () => openSticky("apps"), feature: "apps" },
  { label: "Quick note", icon: "note", run: () => openSticky("notes"), feature: "notes" },
  { label: "Shelf", icon: "tray", run: () => openSticky("shelf"), feature: "shelf" },
  { label: "Calculator", icon: "calc", run: () => openSticky("calc"), feature: "calc" },
  { label: "Reminders", icon: "alarm", run: () => openSticky("reminders"), feature: "reminders" },
  { label: "Features (Misc)", icon: "sliders", run: () => openSticky("misc") },
  { label: "Settings", icon: "gear", run: () => openSticky("settings") },
  { label: "Check for updates", icon: "refresh", run: startUpdateCheck },
  null,
  { label: "Pause notch (resume from tray)", icon: "pauseCircle", run: () => setPaused(true), tray: true },
  { label: "Reload view", icon: "refresh", run: () => location.reload() },
  { label: "Quit", icon: "power", run: () => send("quit_app") },
];

let menuOpen = false;
let releaseIsland = null;
let menuLeaveTimer = 0;
const menuEl = () => document.getElementById("ctx");

function menuRow(item) {
  if (!item) return h("hr");
  const run = () => {
    closeMenu();
    item.run();
  };
  return h("button", { html: icon(item.icon), onclick: run }, [h("span", { text: item.label })]);
}

const offered = (it) => !it || ((!it.feature || featureOn(it.feature)) && (!it.tray || (state.env && state.env.tray === true)));

export function openMenu() {
  const ctx = menuEl();
  ctx.replaceChildren(...CTX_ITEMS.filter(offered).map(menuRow));
  const r = $("#island .body").getBoundingClientRect();
  ctx.style.left = Math.round(r.left + r.width / 2 - 110) + "px";
  // Under the pill's body when it fits there whole. The window ends a little below the open
  // panel, so there the menu moves up as far as it must to stand whole, over the panel; only a
  // window lower than the menu itself leaves it to scroll.
  ctx.style.maxHeight = "";
  const bottom = window.innerHeight - MENU_MARGIN;
  const top = Math.max(MENU_MARGIN, Math.min(Math.round(r.bottom + 8), bottom - ctx.offsetHeight));
  ctx.style.top = top + "px";
  ctx.style.maxHeight = Math.max(0, bottom - top) + "px";
  ctx.classList.add("on");
  // A second right click while it is open only moves it; the hold on the island stays one.
  if (!menuOpen) releaseIsland = holdIsland();
  menuOpen = true;
  reportHit(undefined, true);
}

export function closeMenu() {
  clearTimeout(menuLeaveTimer);
  menuLeaveTimer = 0;
  if (!menuOpen) return;
  menuOpen = false;
  menuEl().classList.remove("on");
  releaseIsland?.();
  releaseIsland = null;
  reportHit();
}

export function onHoverForMenu(v) {
  if (v || !menuOpen) return;
  clearTimeout(menuLeaveTimer);
  menuLeaveTimer = setTimeout(() => {
    menuLeaveTimer = 0;
    if (!island.hovering) closeMenu();
  }, MENU_LEAVE_MS);
}

export function wireMenu() {
  // The menu grows in from a smaller scale, so the rectangle measured when it opens is short of
  // its final size; measure again once it has settled, or its lower rows would let clicks through.
  // A change of zoom cancels the growth (it ends at the final size without a transitionend).
  const grown = (e) => {
    if (menuOpen && e.target === menuEl() && e.propertyName === "transform") reportHit(undefined, true);
  };
  menuEl().addEventListener("transitionend", grown);
  menuEl().addEventListener("transitioncancel", grown);
  onZoomLanded(() => {
    if (menuOpen) reportHit(undefined, true);
  });
  document.addEventListener(
    "mousedown",
    (e) => {
      if (menuOpen && !menuEl().contains(e.target)) closeMenu();
    },
    true,
  );
}
