// The "To-do" panel: one task list with four priorities. Open tasks are listed by priority, highest
// first, done ones sink to the bottom; within a group the stored order holds. The list is stored
// whole under "todos" after every change. Hears and emits no bus events.

import { load, save } from "../store.js";
import { h } from "../util.js";
import { icon } from "../icons.js";
import { flip, sortable } from "../sortable.js";
import { pickMenu } from "../popup.js";
import { emptyState } from "../empty-state.js";

export const PRIO = Object.freeze([
  Object.freeze({ name: "No priority", color: "var(--text-3)" }),
  Object.freeze({ name: "Low", color: "var(--green)" }),
  Object.freeze({ name: "Medium", color: "var(--yellow)" }),
  Object.freeze({ name: "High", color: "var(--red)" }),
]);
const PRIO_ORDER = [3, 2, 1, 0];
const TEXT_MAX = 200;

const validPrio = (p) => (Number.isInteger(p) && p >= 0 && p <= 3 ? p : 0);
const flagIcon = (p) => icon(p > 0 ? "bookmarkFill" : "bookmark");

function loadTodos() {
  const stored = load("todos", []);
  if (!Array.isArray(stored)) return [];
  return stored
    .filter((t) => t && typeof t === "object" && typeof t.text === "string")
    .map((t) => ({ id: Number(t.id) || 0, text: t.text, done: t.done === true, prio: validPrio(t.prio) }));
}

let todos = loadTodos();

/** Tasks in the order they are listed: open before done, then by priority, else as stored. */
export function displayOrder(list) {
  return list
    .map((t, i) => ({ t, i }))
    .sort((a, b) => Number(a.t.done) - Number(b.t.done) || b.t.prio - a.t.prio || a.i - b.i)
    .map((x) => x.t);
}

/**
 * The list after a drag: the tasks in the dropped order (any task missing from it after them),
 * and the moved open task takes the priority of the open task it was dropped next to, so the
 * priority sort keeps it where the user put it.
 */
export function applyDrop(list, keys, movedKey) {
  const byKey = new Map(list.map((t) => [String(t.id), t]));
  const ordered = keys.map((k) => byKey.get(k)).filter(Boolean);
  const out = [...ordered, ...list.filter((t) => !ordered.includes(t))].map((t) => ({ ...t }));
  const at = out.findIndex((t) => String(t.id) === movedKey);
  if (at < 0) return out;
  const moved = out[at];
  const above = out[at - 1];
  const neighbour = above && !above.done ? above : out[at + 1];
  if (!moved.done && neighbour && !neighbour.done) moved.prio = neighbour.prio || 0;
  return out;
}

const store = () => save("todos", todos.map(({ id, text, done, prio }) => ({ id, text, done, prio })));

export default {
  id: "todo",
  title: "To-do",
  icon: "checklist",

  mount(root) {
    this.newPrio = 0;
    this.input = h("input.input.grow.todo-input", {
      type: "text", maxlength: TEXT_MAX, placeholder: "Add a task…",
      onkeydown: (e) => {
        if (e.key === "Enter") this.add();
      },
    });
    this.picker = h(
      "div.todo-picker",
      { title: "Priority for new tasks" },
      PRIO_ORDER.map((p) =>
        h("button.todo-pick", {
          type: "button", "data-prio": p, title: PRIO[p].name, html: flagIcon(p), style: { color: PRIO[p].color },
          onpointerdown: (e) => e.preventDefault(),
          onclick: () => {
            this.newPrio = p;
            this.paintPicker();
          },
        }),
      ),
    );
    this.clearBtn = h("button.icon-btn.sm.todo-clear", { type: "button", title: "Clear completed", html: icon("trash"), onclick: () => this.change(() => (todos = todos.filter((t) => !t.done))) });
    this.list = h("div.list.todo-list");
    sortable(this.list, {
      item: ".todo-row",
      ignore: ".todo-flag, .todo-del",
      onSort: (keys, moved) => this.change(() => (todos = applyDrop(todos, keys, moved))),
    });
    root.append(h("div.todo", null, [h("div.row.todo-add", null, [this.picker, this.input, this.clearBtn]), this.list]));
    this.paintPicker();
    this.paint();
  },

  show() {
    setTimeout(() => this.input && this.input.focus({ preventScroll: true }), 250);
  },

  paintPicker() {
    for (const b of this.picker.children) b.classList.toggle("on", Number(b.dataset.prio) === this.newPrio);
  },

  add() {
    const text = this.input.value.trim().slice(0, TEXT_MAX);
    if (!text) return;
    const task = { id: Date.now(), text, done: false, prio: this.newPrio };
    // Two tasks added within one millisecond still need keys of their own for dragging.
    while (todos.some((t) => t.id === task.id)) task.id++;
    this.input.value = "";
    this.fresh = task.id;
    this.change(() => todos.unshift(task));
  },

  change(mutate) {
    mutate();
    store();
    flip(this.list, () => this.paint());
  },

  paint() {
    this.clearBtn.hidden = !todos.some((t) => t.done);
    if (!todos.length) {
      this.list.replaceChildren(emptyState("checklist", "No tasks", "Type above and press Enter. Pick a bookmark color for priority.", "todo-empty"));
      return;
    }
    this.list.replaceChildren(...displayOrder(todos).map((t) => this.row(t)));
    this.fresh = null;
  },

  row(task) {
    const color = PRIO[task.prio].color;
    const flag = h("button.todo-flag" + (task.prio > 0 ? ".set" : ""), {
      type: "button", title: "Priority: " + PRIO[task.prio].name, html: flagIcon(task.prio), style: { color },
      onclick: (e) => {
        e.stopPropagation();
        pickMenu(flag, PRIO_ORDER.map((p) => ({ value: p, label: PRIO[p].name, color: PRIO[p].color, icon: flagIcon(p) })), {
          value: task.prio, width: 150,
          onPick: (p) => this.change(() => (task.prio = validPrio(Number(p)))),
        });
      },
    });
    const del = h("button.todo-del", {
      type: "button", title: "Delete", html: icon("x"),
      onclick: (e) => {
        e.stopPropagation();
        this.change(() => (todos = todos.filter((t) => t !== task)));
      },
    });
    return h(
      "div.item.todo-row" + (task.done ? ".done" : "") + (task.prio > 0 ? ".prio" : "") + (this.fresh === task.id ? "" : ".still"),
      {
        "data-key": String(task.id),
        style: { "--prio": color },
        title: task.done ? "Click to mark as not done" : "Click to mark as done · drag to reorder",
        onclick: () => this.change(() => (task.done = !task.done)),
      },
      [h("span.todo-check", { html: task.done ? icon("check") : "" }), h("span.todo-text.grow", { text: task.text }), flag, del],
    );
  },
};
