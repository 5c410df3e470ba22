// panels/registry: every panel of the expanded island, one line each, in the default tab
// order. `defaultOn` is its feature switch's
// default (null: a panel without a switch, always shown). The tab ids and the feature
// defaults (store.js) and the panel list (panels/index.js) are derived from it.
// Data only: store.js reads it before any panel module is loaded.

export const PANEL_REGISTRY = [
  { id: "media", defaultOn: true },
  { id: "apps", defaultOn: true },
  { id: "notifs", defaultOn: true },
  { id: "shelf", defaultOn: true },
  { id: "timer", defaultOn: true },
  { id: "todo", defaultOn: true },
  { id: "notes", defaultOn: true },
  { id: "clip", defaultOn: true },
  { id: "calc", defaultOn: false },
  { id: "reminders", defaultOn: false },
  { id: "stocks", defaultOn: false },
  { id: "stats", defaultOn: false },
  { id: "system", defaultOn: true },
  { id: "live", defaultOn: false },
  { id: "misc", defaultOn: null },
  { id: "settings", defaultOn: null },
];
