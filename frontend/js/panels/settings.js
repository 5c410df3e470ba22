// The "Settings" panel: every setting edited in one place, built from the
// declarative rows of settings-rows, then the Updates, About and About app
// groups of settings-updates. Each control writes its key with setSetting
// (which saves and announces it); the modules that own a behaviour react to
// that. Controls follow a change made elsewhere (the idle widget switched by
// the wheel). Talks to the host for the autostart entry and Quit.
// Hears on the bus "settings", "update", "settings-focus" and "notif-status";
// emits "greet-preview" (from its row action) and, through setSetting,
// "settings".

import { invoke } from "../bridge.js";
import { bus, settings, setSetting, ACCENTS, GRADIENTS } from "../store.js";
import { h, debounce, throttle, paintSlider } from "../util.js";
import { icon } from "../icons.js";
import { dropdown } from "../popup.js";
import { timePicker } from "../pickers.js";
import { UPDATE_FEED } from "../services/updates.js";
import { GROUPS } from "./settings-rows.js";
import { buildUpdateGroups, paintUpdates } from "./settings-updates.js";

const TEXT_MAX = 40;
const LIVE_TEXT_MS = 350;
const RANGE_WRITE_MS = 120;
const UPDATES_REPAINT_MS = 20_000;

/** The live widgets text: a list as JSON indented by one space, empty for an empty list. */
export function jsonText(value) {
  return Array.isArray(value) && value.length ? JSON.stringify(value, null, 1) : "";
}

/** Reads the live widgets text: {value} to store, or {error} to show. */
export function readJsonList(text) {
  if (!String(text ?? "").trim()) return { value: [] };
  try {
    const value = JSON.parse(text);
    if (!Array.isArray(value)) return { error: "must be an array [ ... ]" };
    return { value };
  } catch (e) {
    return { error: e.message };
  }
}

const stored = (key) => settings[key];

// ---- controls, one per row type; each answers {el, sync?} ----

function switchControl(on, onclick) {
  const el = h("button.switch", { type: "button", role: "switch", onclick });
  el.classList.toggle("on", !!on);
  return el;
}

const CONTROLS = {
  toggle(row) {
    const el = switchControl(stored(row.key), () => setSetting(row.key, !stored(row.key)));
    return { el, sync: () => el.classList.toggle("on", !!stored(row.key)) };
  },

  select(row) {
    const el = dropdown({
      options: Object.entries(row.options),
      value: stored(row.key),
      width: 230,
      onChange: (v) => setSetting(row.key, v),
    });
    return { el, sync: () => (el.value = stored(row.key)) };
  },

  range(row) {
    const input = h("input.slider", { type: "range", min: row.min, max: row.max, step: row.step, value: stored(row.key) });
    const label = h("span.range-val");
    const paint = () => {
      label.textContent = input.value + row.unit;
      paintSlider(input);
    };
    const write = throttle((v) => setSetting(row.key, v), RANGE_WRITE_MS);
    input.addEventListener("input", () => {
      paint();
      write(Number(input.value));
    });
    input.addEventListener("change", () => setSetting(row.key, Number(input.value)));
    paint();
    const sync = () => {
      if (document.activeElement === input) return;
      input.value = stored(row.key);
      paint();
    };
    return { el: h("div.range-ctrl", null, [input, label]), sync };
  },

  text(row) {
    const input = h("input.input.set-text", {
      type: "text",
      maxlength: row.maxlength || TEXT_MAX,
      spellcheck: "false",
      placeholder: row.placeholder,
      style: { width: (row.width || (row.wide ? 190 : 180)) + "px" },
    });
    input.value = stored(row.key) ?? "";
    const commit = () => {
      const value = input.value.trim();
      if (value !== (stored(row.key) ?? "")) setSetting(row.key, value);
      if (row.after) row.after(value);
    };
    input.addEventListener("change", commit);
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") input.blur();
    });
    if (row.live) input.addEventListener("input", debounce(commit, LIVE_TEXT_MS));
    const sync = () => {
      if (document.activeElement !== input) input.value = stored(row.key) ?? "";
    };
    if (!row.action) return { el: input, sync };
    const act = h("button.set-action", {
      type: "button",
      title: row.action.title,
      html: icon(row.action.icon),
      onclick: () => {
        commit();
        row.action.run();
      },
    });
    return { el: h("div.row", null, [input, act]), sync };
  },

  time2(row) {
    const [from, to] = row.keys;
    const picker = (key) => timePicker({ value: stored(key), onChange: (v) => setSetting(key, v) });
    return { el: h("div.row", null, [picker(from), h("span.faint", { text: "–" }), picker(to)]) };
  },

  accent(row) {
    return swatches(row, Object.entries(ACCENTS).map(([id, color]) => ({ id, background: color, title: id })));
  },

  gradient(row) {
    return swatches(
      row,
      Object.entries(GRADIENTS).map(([id, g]) => ({
        id,
        background: `linear-gradient(135deg, ${g.colors[0]}, ${g.colors[1]})`,
        title: g.name,
      })),
    );
  },

  autostart() {
    const el = switchControl(false, async () => {
      const on = !el.classList.contains("on");
      el.classList.toggle("on", on);
      try {
        await invoke("autostart_set", { on });
      } catch (e) {
        console.error("autostart_set", e);
      }
      readAutostart(el);
    });
    readAutostart(el);
    return { el };
  },

  info(row) {
    const el = h("span.set-info");
    const paint = () => (el.textContent = row.get());
    paint();
    bus.on("notif-status", paint);
    return { el };
  },

  json(row) {
    const area = h("textarea.input.set-json", { rows: 3, spellcheck: "false", placeholder: row.placeholder });
    area.value = jsonText(stored(row.key));
    const msg = h("div.set-msg");
    area.addEventListener("change", () => {
      const r = readJsonList(area.value);
      if (r.error !== undefined) {
        msg.textContent = "Invalid JSON: " + r.error;
        msg.className = "set-msg bad";
        return;
      }
      setSetting(row.key, r.value);
      msg.textContent = "Saved ✓";
      msg.className = "set-msg ok";
    });
    return { el: area, msg };
  },

  number(row) {
    const input = h("input.input.set-number", { type: "number", min: row.min, max: row.max, style: { width: "80px" } });
    input.value = stored(row.key);
    input.addEventListener("change", () => {
      const n = Number(input.value);
      const v = Number.isFinite(n) && input.value.trim() !== "" ? Math.min(row.max, Math.max(row.min, n)) : row.min;
      input.value = v;
      setSetting(row.key, v);
    });
    return { el: input, sync: () => (input.value = stored(row.key)) };
  },
};

function swatches(row, list) {
  const el = h("div.swatches");
  const mark = () => {
    for (const b of el.children) b.classList.toggle("on", b.dataset.id === stored(row.key));
  };
  for (const s of list) {
    el.append(
      h("button.swatch", {
        type: "button",
        "data-id": s.id,
        title: s.title,
        style: { background: s.background },
        onclick: () => {
          setSetting(row.key, s.id);
          mark();
        },
      }),
    );
  }
  mark();
  return { el };
}

async function readAutostart(el) {
  try {
    el.classList.toggle("on", (await invoke("autostart_get")) === true);
  } catch {
    // the switch keeps what it shows
  }
}

// ---- the panel ----

export default {
  id: "settings",
  title: "Settings",
  icon: "gear",

  mount(root) {
    this.controls = new Map(); // setting key -> sync function
    this.lastPaint = 0;
    this.scroller = h("div.settings");
    const group = (title, rows, id) => h("div.set-group", { "data-group": id }, [h("div.set-head", { text: title }), h("div.set-list", null, rows)]);

    for (const g of GROUPS) this.scroller.append(group(g.title, g.rows.map((r) => this.row(r))));
    const updateRows = [
      this.row({ type: "toggle", key: "autoUpdate", label: "Check for updates automatically", desc: "Looks for a new version when the app starts and every few hours. Nothing installs until you click Update." }),
      this.row({ type: "text", key: "updateUrl", label: "Update address", desc: "Advanced · leave empty to use the official zarvel notch website", maxlength: 300, width: 250, placeholder: UPDATE_FEED }),
    ];
    const built = buildUpdateGroups(group, updateRows);
    this.upd = built.el;
    this.scroller.append(...built.groups);
    root.append(this.scroller);

    bus.on("settings", (c) => {
      const sync = c && this.controls.get(c.key);
      if (sync) sync();
    });
    bus.on("update", () => this.paintUpdates());
    bus.on("settings-focus", (id) => this.focusGroup(id));
    this.paintUpdates();
  },

  row(r) {
    const c = CONTROLS[r.type](r);
    if (r.key && c.sync) this.controls.set(r.key, c.sync);
    const label = h("div.set-label", null, [h("div", null, r.label), r.desc ? h("div.desc", null, r.desc) : null]);
    if (r.type === "json") return h("div.set.set-stack", null, [label, c.el, c.msg]);
    return h("div.set", null, [label, c.el]);
  },

  paintUpdates() {
    this.lastPaint = Date.now();
    paintUpdates(this.upd);
  },

  focusGroup(id) {
    const g = this.scroller.querySelector(`.set-group[data-group="${CSS.escape(String(id))}"]`);
    if (g) this.scroller.scrollTop = g.offsetTop - 2;
  },

  show() {
    this.paintUpdates();
  },

  tick() {
    if (Date.now() - this.lastPaint >= UPDATES_REPAINT_MS) this.paintUpdates();
  },
};
