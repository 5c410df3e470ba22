// panels/registry: every panel of the expanded island, one line each, in the default tab
// order. `module` is the panel's file in this folder, `defaultOn` its feature switch's
// default (null: a panel without a switch, always shown). The tab ids and the feature
// defaults (store.js) and the panel list (panels/index.js) are derived from it.
// Data only: store.js reads it before any panel module is loaded.

export const PANEL_REGISTRY = [
  { id: "media", module: "media.js", defaultOn: true },
  { id: "apps", module: "apps.js", defaultOn: true },
  { id: "notifs", module: "notifs.js", defaultOn: true },
  { id: "shelf", module: "shelf.js", defaultOn: true },
  { id: "timer", module: "timer.js", defaultOn: true },
  { id: "todo", module: "todo.js", defaultOn: true },
  { id: "notes", module: "notes.js", defaultOn: true },
  { id: "clip", module: "clip.js", defaultOn: true },
  { id: "calc", module: "calc.js", defaultOn: false },
  { id: "reminders", module: "reminders.js", defaultOn: false },
  { id: "stocks", module: "stocks.js", defaultOn: false },
  { id: "stats", module: "stats.js", defaultOn: false },
  { id: "system", module: "system.js", defaultOn: true },
  { id: "live", module: "live.js", defaultOn: false },
  { id: "misc", module: "misc.js", defaultOn: null },
  { id: "settings", module: "settings.js", defaultOn: null },
];
