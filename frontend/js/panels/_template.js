// An example panel, not registered in the tab bar: copy it to add a panel.
//
// A panel is one plain object, the module's default export:
//   id, title, icon   tab id (also the feature switch), tooltip, icon name from icons.js
//   mount(root)       build the content inside `root` (the panel's section) and subscribe to what it
//                     needs; called once per page life, the first time the tab is shown
//   show(), hide()    the panel became visible / stopped being visible (optional)
//   tick()            every 250 ms while the panel is current and the island expanded (optional)
//   enable()          the feature is on; called on every sync of the tabs, so keep it idempotent
//   disable()         the feature is off while mounted; also idempotent
// The framework sets `el` (the section) and `tab` (the tab button) once mounted, and keeps `visible`
// (true between show and hide) for the panel to read. Hooks run with the panel as `this`; keep the
// panel's own state on the same object. Hooks other than mount must not throw.
// Adding a panel means one line in panels/registry.js plus its module, which panels/index.js
// imports (static imports, so the list is complete when start-up runs): the tab ids, the feature
// defaults and the panel list all come from the registry.

import { bus } from "../store.js";
import { h } from "../util.js";

export default {
  id: "contoh",
  title: "Example",
  icon: "bell",

  mount(root) {
    this.titleEl = h("div.panel-title", { text: "Hello from a new panel!" });
    root.append(this.titleEl, h("div.muted", { text: "Edit js/panels/_template.js" }));
    bus.on("sys", (s) => {
      this.titleEl.textContent = "CPU " + Math.round((s && s.cpu) || 0) + "%";
    });
  },

  show() {},
  hide() {},
  tick() {},
};
