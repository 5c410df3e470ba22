// ui: the interactive pieces the panels share: one popup menu at a time inside
// the expanded island (with its pick list and dropdown button), an animated
// reordering, drag-to-reorder with the pointer captured through the host, time
// and date pickers, and the empty state a list shows in place of its rows. Hears the bus events "collapsed" and "open-tab"
// (both close the open popup); emits none.
//
// Labels and titles are outside text as often as not: they go in as text.
// Option icons are markup made by our own `icon`.

import { invoke } from "./bridge.js";
import { bus } from "./store.js";
import { h, pad, LOCALE } from "./util.js";
import { icon } from "./icons.js";
import { holdOpen } from "./island.js";

// ---- popup ---------------------------------------------------------------------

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
  initUi();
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
export function initUi() {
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

// ---- reordering ------------------------------------------------------------------

const animatingUntil = new WeakMap();

export function flip(container, mutate, duration = 260) {
  const keyed = () => [...container.children].filter((el) => el.dataset && el.dataset.key !== undefined);
  const before = new Map(keyed().map((el) => [el, el.getBoundingClientRect()]));
  mutate();
  for (const el of keyed()) {
    const old = before.get(el);
    if (!old) continue;
    const now = el.getBoundingClientRect();
    const dx = old.left - now.left;
    const dy = old.top - now.top;
    if (Math.abs(dx) < 1 && Math.abs(dy) < 1) continue;
    animatingUntil.set(el, performance.now() + duration);
    el.animate([{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "none" }], {
      duration,
      easing: "cubic-bezier(0.22, 1, 0.36, 1)",
    });
  }
}

const isAnimating = (el) => (animatingUntil.get(el) || 0) > performance.now();

export function sortable(container, { item, ignore, onSort, threshold = 6 } = {}) {
  container.addEventListener("pointerdown", (down) => {
    if (down.button !== 0) return;
    const dragged = down.target.closest(item);
    if (!dragged || !container.contains(dragged) || !dragged.dataset.key) return;
    if (ignore && down.target.closest(ignore)) return;

    const start = { x: down.clientX, y: down.clientY };
    let dragging = false;

    const move = (e) => {
      if (!dragging) {
        if (Math.hypot(e.clientX - start.x, e.clientY - start.y) < threshold) return;
        dragging = true;
        dragged.classList.add("sorting");
        container.classList.add("is-sorting");
        holdOpen(true);
        // The pointer may leave the island during the drag: the host keeps the
        // window from letting it fall through until the drag ends.
        invoke("set_drag_capture", { on: true }).catch(() => {});
        closeMenus();
      }
      e.preventDefault();
      const under = document.elementFromPoint(e.clientX, e.clientY);
      const target = under && under.closest(item);
      if (!target || target === dragged || target.parentElement !== dragged.parentElement) return;
      if (!target.dataset.key || isAnimating(target)) return;
      const fromBelow = target.compareDocumentPosition(dragged) & Node.DOCUMENT_POSITION_FOLLOWING;
      flip(dragged.parentElement, () => (fromBelow ? target.before(dragged) : target.after(dragged)), 180);
    };

    const end = () => {
      window.removeEventListener("pointermove", move, true);
      window.removeEventListener("pointerup", end, true);
      window.removeEventListener("pointercancel", end, true);
      if (!dragging) return; // an ordinary click
      dragged.classList.remove("sorting");
      container.classList.remove("is-sorting");
      invoke("set_drag_capture", { on: false }).catch(() => {});
      holdOpen(false);
      const swallow = (e) => {
        e.stopPropagation();
        e.preventDefault();
      };
      window.addEventListener("click", swallow, true);
      setTimeout(() => window.removeEventListener("click", swallow, true), 0);
      const parent = dragged.parentElement;
      const keys = [...parent.children].filter((el) => el.matches(item) && el.dataset.key).map((el) => el.dataset.key);
      if (onSort) onSort(keys, dragged.dataset.key);
    };

    window.addEventListener("pointermove", move, true);
    window.addEventListener("pointerup", end, true);
    window.addEventListener("pointercancel", end, true);
  });
}

// ---- time picker -----------------------------------------------------------------

export const HOURS = Object.freeze(Array.from({ length: 24 }, (_, i) => pad(i)));
export const MINUTES = Object.freeze(Array.from({ length: 60 }, (_, i) => pad(i)));

const TIME_LIST_WIDTH = 72;

export function normTime(value, fallback = "09:00") {
  const m = /^(\d{1,2}):(\d{1,2})$/.exec(typeof value === "string" ? value : "");
  if (!m) return fallback;
  return `${pad(Math.min(23, Number(m[1])))}:${pad(Math.min(59, Number(m[2])))}`;
}

export function timePicker({ value, onChange, cls = "" } = {}) {
  const [hh, mm] = normTime(value).split(":");
  const changed = () => {
    if (onChange) onChange(`${hour.value}:${minute.value}`);
  };
  // The lists are wider than their buttons: two digits, the check mark and a scroll bar.
  const part = (title, values, v) =>
    dropdown({ options: values.map((x) => [x, x]), value: v, title, cls: "tp-part", width: TIME_LIST_WIDTH, onChange: changed });
  const hour = part("Hour", HOURS, hh);
  const minute = part("Minute", MINUTES, mm);
  const el = h("div.tp", null, [h("span.tp-ic", { html: icon("timer") }), hour, h("span.tp-sep", { text: ":" }), minute]);
  for (const c of String(cls).split(" ").filter(Boolean)) el.classList.add(c);
  Object.defineProperty(el, "value", {
    get: () => `${hour.value}:${minute.value}`,
    set: (v) => {
      const [h2, m2] = normTime(v).split(":");
      hour.value = h2;
      minute.value = m2;
    },
  });
  return el;
}

// ---- date picker -----------------------------------------------------------------

export const midnight = (d) => new Date(d.getFullYear(), d.getMonth(), d.getDate());

// Days are counted on the calendar, not in 24-hour steps: across a daylight
// saving change a day is 23 or 25 hours long, and fixed steps would land on
// the wrong date near midnight.
export const addDays = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);

const DAY_MS = 86_400_000;

// The date n whole 24-hour steps from now, at its midnight: what "Tomorrow" and the date chips
// mean. Across a daylight saving change this is not always the calendar's next date.
export const dateAhead = (now, n) => midnight(new Date(now.getTime() + n * DAY_MS));

const sameDay = (a, b) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

// The grid of a month: whole weeks from the Monday on or before the first.
export function calendarDays(shown, chosen, now) {
  const first = new Date(shown.getFullYear(), shown.getMonth(), 1);
  const offset = (first.getDay() + 6) % 7;
  const inMonth = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
  const count = Math.ceil((offset + inMonth) / 7) * 7;
  const today = midnight(now);
  const days = [];
  for (let i = 0; i < count; i++) {
    const day = addDays(first, i - offset);
    days.push({
      time: day.getTime(),
      day: day.getDate(),
      out: day.getMonth() !== first.getMonth(),
      sel: sameDay(day, chosen),
      today: sameDay(day, today),
      past: day < today,
    });
  }
  return days;
}

export function dateLabel(date, now = new Date()) {
  if (sameDay(date, now)) return "Today";
  if (sameDay(date, dateAhead(now, 1))) return "Tomorrow";
  const opts = { weekday: "short", month: "short", day: "numeric" };
  if (date.getFullYear() !== now.getFullYear()) opts.year = "numeric";
  return date.toLocaleDateString(LOCALE, opts);
}

export function datePicker({ value, onChange, cls = "" } = {}) {
  let chosen = midnight(value ? new Date(value) : new Date());
  const label = h("span.dd-text");
  const button = h("button.dd.dp", { type: "button" }, [h("span.dd-ic", { html: icon("calendar") }), label]);
  for (const c of String(cls).split(" ").filter(Boolean)) button.classList.add(c);
  const paint = () => {
    label.textContent = dateLabel(chosen);
  };
  const choose = (date) => {
    chosen = midnight(date);
    paint();
    closeMenus();
    if (onChange) onChange(new Date(chosen));
  };

  button.addEventListener("click", () => {
    let shown = new Date(chosen.getFullYear(), chosen.getMonth(), 1);
    popup(
      button,
      (menu) => {
        menu.classList.add("cal");
        const draw = () => {
          const now = new Date();
          const move = (n) => (e) => {
            e.stopPropagation();
            shown = new Date(shown.getFullYear(), shown.getMonth() + n, 1);
            draw();
          };
          const head = h("div.cal-head", null, [
            h("button.cal-nav.prev", { type: "button", title: "Previous month", html: icon("back"), onclick: move(-1) }),
            h("span.cal-title", { text: shown.toLocaleDateString(LOCALE, { month: "long", year: "numeric" }) }),
            h("button.cal-nav.next", { type: "button", title: "Next month", html: icon("back"), onclick: move(1) }),
          ]);
          const letters = h("div.cal-week", null, ["M", "T", "W", "T", "F", "S", "S"].map((l) => h("span", { text: l })));
          const grid = h(
            "div.cal-grid",
            null,
            calendarDays(shown, chosen, now).map((d) => {
              const b = h("button.cal-d", { type: "button", "data-time": d.time, text: d.day, onclick: () => choose(new Date(d.time)) });
              for (const c of ["out", "sel", "today", "past"]) if (d[c]) b.classList.add(c);
              return b;
            }),
          );
          const chip = (text, n) => h("button.cal-chip", { type: "button", text, onclick: () => choose(dateAhead(now, n)) });
          const chips = h("div.cal-chips", null, [chip("Today", 0), chip("Tomorrow", 1), chip("In a week", 7)]);
          menu.replaceChildren(head, letters, grid, chips);
        };
        draw();
      },
      { width: 300 },
    );
  });

  Object.defineProperty(button, "value", {
    get: () => new Date(chosen),
    set: (v) => {
      chosen = midnight(new Date(v));
      paint();
    },
  });
  paint();
  return button;
}

// ---- empty state ---------------------------------------------------------------------

/** What a list shows when it has no rows: an icon (none for null), a bold title and a line
 * of detail (text, or a list of strings and nodes). `cls` adds classes, e.g. "todo-empty". */
export function emptyState(iconName, title, detail, cls = "") {
  const el = h("div.empty", null, [
    iconName ? h("span", { html: icon(iconName) }) : null,
    h("b", { text: title }),
    h("span", null, detail),
  ]);
  for (const c of String(cls).split(" ").filter(Boolean)) el.classList.add(c);
  return el;
}
