// pickers: the time picker (an hour and a minute dropdown) and the date
// picker (a button that opens a month calendar with Today / Tomorrow / In a
// week chips), each with a `value` property and an onChange callback. Their
// arithmetic is in picker-dates.js. Emits no bus events.

import { h, LOCALE } from "./util.js";
import { icon } from "./icons.js";
import { popup, closeMenus, dropdown } from "./popup.js";
import { HOURS, MINUTES, normTime, midnight, dateAhead, calendarDays, dateLabel } from "./picker-dates.js";

const TIME_LIST_WIDTH = 72;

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
