// apps-picker: the Quick Launch picker. Offers the app menu's apps (read once
// per page life, at most 150 shown), a typed target once the host has found it
// (web addresses need no asking) and the file picker; a choice already pinned
// is marked and refused. It adds to the shortcut list only through the `add`
// it is given. No bus.
//
// App names and typed text are outside text: text nodes only.

import { invoke, isDesktop } from "../bridge.js";
import { h, isRecord } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { isPinned } from "./apps-list.js";
import { iconNode, forgetIcon, hasPickerIcon, queuePickerIcons } from "./apps-icons.js";
import { typedTarget, needsLookup, nameFromTarget } from "./apps-targets.js";

const MAX_PICKER_APPS = 150;

let installed = null; // the app menu's apps, read once per page life
let listing = null; // the app menu's apps while they are asked for
// Typed paths and program names -> whether the host found them (a promise while it is asked).
const lookedUp = new Map();

/**
 * The picker for the panel element `owner`, which carries the class "picking" while the picker
 * shows. `add({name, target})` pins a choice; `closed()` follows each closing. Returns
 * {el, open, close}; the caller puts `el` into `owner`.
 */
export function appPicker(owner, { add, closed }) {
  const search = h("input.input.grow.picker-search", { type: "text", placeholder: "Search apps, or type a path, program or link", spellcheck: "false" });
  const list = h("div.list.picker-list");
  const observer = new IntersectionObserver(rowsSeen, { root: list });
  const picking = () => owner.classList.contains("picking");

  function open() {
    owner.classList.add("picking");
    search.value = "";
    setTimeout(() => search.focus({ preventScroll: true }), 200);
    if (installed === null) {
      list.replaceChildren(emptyState(null, "Loading apps…", "Reading your app menu"));
      if (!listing) {
        listing = invoke("apps_list")
          .then((r) => (Array.isArray(r) ? r.filter((a) => isRecord(a) && typeof a.target === "string") : []))
          .catch(() => [])
          .then((apps) => {
            installed = apps;
            if (picking()) render();
          });
      }
      return;
    }
    render();
  }

  function close() {
    if (!picking()) return;
    owner.classList.remove("picking");
    lookedUp.clear(); // files come and go: asked again next time
    closed();
  }

  // A typed path or program is offered once the host has found it; the list is drawn again when
  // its answer comes and the text is still the same.
  function typedFound(typed) {
    if (!needsLookup(typed)) return true;
    const known = lookedUp.get(typed);
    if (typeof known === "boolean") return known;
    if (!known) {
      const asked = invoke("launch_target_found", { target: typed })
        .then((found) => found === true)
        .catch(() => false)
        .then((found) => {
          lookedUp.set(typed, found);
          if (found && picking() && typedTarget(search.value) === typed) render();
        });
      lookedUp.set(typed, asked);
    }
    return false;
  }

  function render() {
    const q = search.value.trim();
    const rows = [];
    const typed = typedTarget(q);
    if (typed && typedFound(typed)) rows.push({ label: ["Add “", q, "”"], name: nameFromTarget(typed), target: typed });
    if (installed) {
      const lower = q.toLowerCase();
      const hits = installed.filter((a) => String(a.name ?? "").toLowerCase().includes(lower)).slice(0, MAX_PICKER_APPS);
      for (const a of hits) rows.push({ name: String(a.name ?? ""), target: a.target });
    } else if (!typed) {
      return; // still loading: the loading view stays
    }
    observer.disconnect();
    if (!rows.length) {
      list.replaceChildren(emptyState("search", "No apps found", ["Try ", h("b", { text: "Browse…" }), ", or type a path, a program or a link."]));
      return;
    }
    list.replaceChildren(...rows.map(pickRow));
  }

  function pickRow(r) {
    const mark = h("span.pick-state");
    const row = h("div.item.pick", { "data-target": r.target }, [
      iconNode({ name: r.name, target: r.target }, true),
      h("span.grow.ellipsis", null, r.label || r.name),
      mark,
    ]);
    const paint = () => {
      const pinned = isPinned(r.target);
      row.classList.toggle("pinned", pinned);
      mark.innerHTML = icon(pinned ? "check" : "plus");
    };
    paint();
    row.addEventListener("click", () => {
      if (isPinned(r.target)) return;
      forgetIcon(r.target);
      add({ name: r.name, target: r.target });
      paint();
    });
    row.repaintIcon = () => row.firstChild.replaceWith(iconNode({ name: r.name, target: r.target }, true));
    if (!hasPickerIcon(r.target)) observer.observe(row);
    return row;
  }

  // Rows that came into view ask for their icons.
  function rowsSeen(entries) {
    const targets = [];
    for (const en of entries) {
      if (!en.isIntersecting) continue;
      observer.unobserve(en.target);
      targets.push(en.target.dataset.target);
    }
    queuePickerIcons(targets, (batch) => {
      for (const row of list.querySelectorAll(".item.pick")) {
        if (batch.includes(row.dataset.target) && row.repaintIcon) row.repaintIcon();
      }
    });
  }

  async function browse() {
    let paths;
    try {
      paths = await invoke("pick_files", { for: "apps" });
    } catch (e) {
      console.error("pick_files", e);
      return;
    }
    const chosen = Array.isArray(paths) ? paths.filter((p) => typeof p === "string" && p) : [];
    for (const p of chosen) add({ name: nameFromTarget(p), target: p });
    if (chosen.length) close();
  }

  const browseBtn = isDesktop
    ? h("button.btn", { type: "button", title: "Pick a program, file, or shortcut", onclick: browse }, [h("span", { html: icon("folder") }), "Browse…"])
    : null;
  const el = h("div.picker", null, [
    h("div.row", null, [h("button.icon-btn.sm", { type: "button", title: "Back", html: icon("back"), onclick: close }), search, browseBtn]),
    list,
  ]);
  search.addEventListener("input", render);
  search.addEventListener("keydown", (e) => {
    if (e.key === "Enter") list.querySelector(".item.pick")?.click();
    else if (e.key === "Escape") {
      e.stopPropagation();
      close();
    }
  });
  return { el, open, close };
}
