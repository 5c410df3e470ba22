// popup: one popup menu at a time inside the expanded island, placed below or
// above its owner as room allows, with the pick list and the dropdown button
// built on it. The open popup closes on a press outside it, Escape, a scroll
// elsewhere, and the bus events "collapsed" and "open-tab" (heard once
// initPopups has run); emits none.
//
// Labels and titles are outside text as often as not: they go in as text.
// Option icons are markup made by our own `icon`.

import { bus } from "./store.js";
import { h } from "./util.js";
import { icon } from "./icons.js";

let openPopup = null; // {el, owner, onClose, ownerTitle}

const TOP_LIMIT = 50;
const GAP = 4;
const MIN_MENU_HEIGHT = 80;

// Where a menu of natural height `natural` goes for an owner rectangle, all in
// pixels relative to the expanded layer. Returns {left, width, maxHeight,
// origin} and either `top` or `bottom` (distance from the layer's bottom).
export function popupPlacement({ layerW, layerH, owner, wanted, natural }) {
  const bottomLimit = layerH - 8;
  const width = Math.min(layerW - 16, Math.max(wanted || 0, owner.width));
  const left = Math.max(8, Math.min(owner.left, layerW - 8 - width));
  const below = bottomLimit - owner.bottom - GAP;
  const above = owner.top - GAP - TOP_LIMIT;
  let place;
  if (natural > below && natural > above && natural <= bottomLimit - TOP_LIMIT) {
    place = { top: bottomLimit - natural, maxHeight: natural, origin: "center" };
  } else if (natural <= below || below >= above) {
    place = { top: owner.bottom + GAP, maxHeight: below, origin: "top center" };
  } else {
    place = { bottom: layerH - (owner.top - GAP), maxHeight: above, origin: "bottom center" };
  }
  place.maxHeight = Math.max(MIN_MENU_HEIGHT, place.maxHeight);
  return { left, width, ...place };
}

function expandedLayer() {
  return document.querySelector("#island .layer.expanded") || document.body;
}

function placeMenu(menu, owner, layer, wanted) {
  const lr = layer.getBoundingClientRect();
  const or = owner.getBoundingClientRect();
  const p = popupPlacement({
    layerW: lr.width,
    layerH: lr.height,
    owner: { left: or.left - lr.left, top: or.top - lr.top, bottom: or.bottom - lr.top, width: or.width },
    wanted,
    natural: menu.scrollHeight,
  });
  Object.assign(menu.style, {
    position: "absolute",
    left: p.left + "px",
    width: p.width + "px",
    maxHeight: p.maxHeight + "px",
    top: "top" in p ? p.top + "px" : "auto",
    bottom: "bottom" in p ? p.bottom + "px" : "auto",
    transformOrigin: p.origin,
  });
}

export function popup(owner, build, { width, onClose } = {}) {
  initPopups();
  if (openPopup && openPopup.owner === owner) {
    closeMenus();
    return undefined;
  }
  closeMenus();
  const ownerWidth = owner.getBoundingClientRect().width;
  const menu = h("div.dd-menu");
  if ((width ?? ownerWidth) < 80) menu.classList.add("narrow");
  menu.addEventListener("pointerdown", (e) => e.stopPropagation());
  build(menu);
  const layer = expandedLayer();
  layer.appendChild(menu);
  placeMenu(menu, owner, layer, width);
  // The owner's tooltip shows under the pointer, over the list that has just opened there.
  const ownerTitle = owner.getAttribute("title");
  owner.removeAttribute("title");
  openPopup = { el: menu, owner, onClose, ownerTitle };
  owner.classList.add("open");
  requestAnimationFrame(() => menu.classList.add("on"));
  return menu;
}

export function closeMenus() {
  if (!openPopup) return;
  const { el, owner, onClose, ownerTitle } = openPopup;
  openPopup = null;
  el.classList.remove("on");
  owner.classList.remove("open");
  if (ownerTitle != null) owner.setAttribute("title", ownerTitle);
  setTimeout(() => el.remove(), 180);
  if (onClose) onClose();
}

let popupRulesWired = false;

/**
 * Installs the rules that close the open popup (a press outside it, Escape, a scroll
 * elsewhere, the island collapsing, another tab). Start-up calls it; the first popup
 * calls it too, for a page without start-up. Once.
 */
export function initPopups() {
  if (popupRulesWired) return;
  popupRulesWired = true;
  document.addEventListener("pointerdown", (e) => {
    if (openPopup && !openPopup.owner.contains(e.target)) closeMenus();
  });
  document.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || !openPopup) return;
    closeMenus();
    e.preventDefault();
  });
  document.addEventListener(
    "scroll",
    (e) => {
      if (openPopup && !(e.target instanceof Node && openPopup.el.contains(e.target))) closeMenus();
    },
    true,
  );
  bus.on("collapsed", closeMenus);
  bus.on("open-tab", closeMenus);
}

// ---- pick list and dropdown ---------------------------------------------------------

export function pickMenu(owner, options, { value, onPick, width } = {}) {
  const menu = popup(
    owner,
    (el) => {
      for (const opt of options) {
        const selected = String(opt.value) === String(value);
        const mark = h("span.dd-ic", { html: opt.icon || "", style: opt.color ? { color: opt.color } : null });
        const button = h(
          "button.dd-opt",
          {
            type: "button",
            onclick: (e) => {
              e.stopPropagation();
              closeMenus();
              if (onPick) onPick(opt.value);
            },
          },
          [mark, h("span.dd-label", { text: String(opt.label ?? "") }), selected ? h("span.dd-check", { html: icon("check") }) : null],
        );
        if (selected) button.classList.add("sel");
        el.appendChild(button);
      }
    },
    { width },
  );
  const sel = menu && menu.querySelector(".dd-opt.sel");
  if (sel) menu.scrollTop = sel.offsetTop - (menu.clientHeight - sel.offsetHeight) / 2;
  return menu;
}

export function dropdown({ options = [], value, onChange, cls = "", width, title } = {}) {
  let current = value;
  let opts = options;
  const label = h("span.dd-text");
  const button = h("button.dd", { type: "button", title }, [label, h("span.dd-chev", { html: icon("chevron") })]);
  for (const c of String(cls).split(" ").filter(Boolean)) button.classList.add(c);

  const indexOfCurrent = () => opts.findIndex(([v]) => String(v) === String(current));
  const paint = () => {
    const hit = opts[indexOfCurrent()] || opts[0];
    label.textContent = hit ? String(hit[1] ?? "") : "";
  };
  const choose = (v) => {
    if (String(v) === String(current)) return;
    current = v;
    paint();
    if (onChange) onChange(v);
  };

  button.addEventListener("click", () => {
    pickMenu(button, opts.map(([v, l]) => ({ value: v, label: l })), { value: current, width, onPick: choose });
  });
  button.addEventListener("keydown", (e) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    e.preventDefault();
    if (!opts.length) return;
    const i = indexOfCurrent();
    const next = e.key === "ArrowDown" ? Math.min(opts.length - 1, i + 1) : Math.max(0, i - 1);
    choose(opts[next][0]);
  });

  Object.defineProperty(button, "value", {
    get: () => current,
    set: (v) => {
      current = v;
      paint();
    },
  });
  button.setOptions = (list) => {
    opts = list || [];
    paint();
  };
  paint();
  return button;
}
