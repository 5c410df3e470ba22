// The "Notes" panel: several named rich-text notes, a list on the left and the open note's name,
// toolbar and editor on the right. The editor saves itself; its HTML is stored as the user left it
// under "notesV2" and cleaned by `sanitize` every time it is put back into the page. The open
// note's id is stored under "notesCurrent". Hears and emits no bus events.

import { load, save } from "../store.js";
import { h, debounce, fmtDate, fmtTime } from "../util.js";
import { icon } from "../icons.js";
import { sortable } from "../sortable.js";
import { sanitize, plainText, wordText, isBlank, legacyHtml } from "./notes-html.js";

export { sanitize };

const NAME_MAX = 60;
const SAVE_DELAY_MS = 400;
const CONFIRM_MS = 2200;
const SAVED_MARK_MS = 1200;
const HIGHLIGHT = "rgba(255, 214, 10, 0.35)";

// [command, icon, tooltip]; null is a separator.
const TOOLS = [
  ["bold", "bold", "Bold (Ctrl+B)"], ["italic", "italic", "Italic (Ctrl+I)"], ["underline", "underline", "Underline (Ctrl+U)"],
  ["strikeThrough", "strike", "Strikethrough"], null, ["heading", "heading", "Heading"],
  ["insertUnorderedList", "listBullet", "Bulleted list"], ["insertOrderedList", "listNumber", "Numbered list"],
  ["highlight", "highlight", "Highlight"], null, ["clear", "eraser", "Clear formatting"],
];

const newId = () => "n" + Date.now().toString(36) + Math.random().toString(36).slice(2, 5).padEnd(3, "0");

function loadNotes() {
  const stored = load("notesV2", null);
  const list = Array.isArray(stored) ? stored.filter((n) => n && typeof n.id === "string") : [];
  if (list.length) return list.map((n) => ({ id: n.id, name: String(n.name ?? ""), html: String(n.html ?? ""), at: Number(n.at) || 0 }));
  const legacy = load("notes", null);
  return [{ id: newId(), name: "Note 1", html: typeof legacy === "string" ? legacyHtml(legacy) : "", at: Date.now() }];
}

let notes = loadNotes();
let currentId = load("notesCurrent", null);
if (!notes.some((n) => n.id === currentId)) currentId = notes[0].id;

const storeNotes = () => {
  save("notesV2", notes);
  save("notesCurrent", currentId);
};
const currentNote = () => notes.find((n) => n.id === currentId) || notes[0];

/** "Note " + the smallest free number, counting up from one past the number of notes. */
export function nextNoteName(list) {
  const names = new Set(list.map((n) => n.name));
  let k = list.length + 1;
  while (names.has("Note " + k)) k++;
  return "Note " + k;
}

const plural = (n, word) => n + " " + word + (n === 1 ? "" : "s");

function changedLabel(at) {
  const d = new Date(at);
  return d.toDateString() === new Date().toDateString() ? fmtTime(d) : fmtDate(d, { month: "short", day: "numeric" });
}

export default {
  id: "notes",
  title: "Notes",
  icon: "note",

  mount(root) {
    this.saveSoon = debounce(() => this.saveCurrent(), SAVE_DELAY_MS);

    this.list = h("div.notes-list");
    sortable(this.list, {
      item: ".note-row",
      ignore: ".note-del, .note-rename",
      onSort: (keys) => {
        const byId = new Map(notes.map((n) => [n.id, n]));
        const moved = keys.map((k) => byId.get(k)).filter(Boolean);
        notes = [...moved, ...notes.filter((n) => !moved.includes(n))];
        storeNotes();
        this.paintList();
      },
    });

    this.nameField = h("input.notes-name", {
      type: "text", maxlength: NAME_MAX, title: "Rename this note",
      onchange: () => this.rename(currentNote(), this.nameField.value),
      onkeydown: (e) => {
        if (e.key !== "Enter" && e.key !== "Escape") return;
        e.preventDefault();
        if (e.key === "Escape") this.nameField.value = currentNote().name;
        else this.rename(currentNote(), this.nameField.value);
        this.editor.focus({ preventScroll: true });
      },
    });

    this.tools = new Map();
    const toolbar = h(
      "div.notes-tools",
      null,
      TOOLS.map((tool) => {
        if (!tool) return h("span.notes-sep");
        const [cmd, iconName, title] = tool;
        const button = h("button.notes-tool", {
          type: "button", title, html: icon(iconName), "data-cmd": cmd,
          onpointerdown: (e) => e.preventDefault(),
          onclick: () => this.command(cmd),
        });
        this.tools.set(cmd, button);
        return button;
      }),
    );

    this.editor = h("div.notes-editor", {
      contenteditable: "true", spellcheck: "false",
      "data-placeholder": "Jot something down… (saved automatically)",
      oninput: () => {
        this.paintCounts();
        this.saveSoon();
      },
      onpaste: (e) => {
        e.preventDefault();
        document.execCommand("insertText", false, e.clipboardData ? e.clipboardData.getData("text/plain") : "");
      },
      ondragover: (e) => e.preventDefault(),
      ondrop: (e) => e.preventDefault(),
      onkeydown: (e) => this.onKey(e),
    });
    this.countsEl = h("span.notes-counts");
    this.savedEl = h("span.notes-saved", { text: "Saved ✓" });

    root.append(
      h("div.notes", null, [
        h("div.notes-side", null, [
          h("div.notes-head", null, [
            h("span", { text: "Saved notes" }),
            h("button.icon-btn.sm.notes-new", { type: "button", title: "New note", html: icon("plus"), onclick: () => this.create() }),
          ]),
          this.list,
        ]),
        h("div.notes-main", null, [this.nameField, toolbar, this.editor, h("div.notes-foot", null, [this.countsEl, this.savedEl])]),
      ]),
    );

    document.addEventListener("selectionchange", () => {
      if (this.visible) this.paintTools();
    });
    this.open(currentNote().id, false);
  },

  show() {
    this.paintCounts();
    setTimeout(() => this.focusEnd(), 250);
  },

  hide() {
    this.saveCurrent();
  },

  focusEnd() {
    if (!this.editor) return;
    this.editor.focus({ preventScroll: true });
    const range = document.createRange();
    range.selectNodeContents(this.editor);
    range.collapse(false);
    const sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
  },

  onKey(e) {
    if ((e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === "s") {
      e.preventDefault();
      this.saveCurrent();
    } else if (e.key === "Tab") {
      e.preventDefault();
      document.execCommand(e.shiftKey ? "outdent" : "indent");
    }
  },

  saveCurrent() {
    const note = currentNote();
    const html = this.editor.innerHTML;
    if (html === note.html) return;
    note.html = html;
    note.at = Date.now();
    storeNotes();
    this.paintList();
    this.savedEl.classList.add("on");
    clearTimeout(this.savedTimer);
    this.savedTimer = setTimeout(() => this.savedEl.classList.remove("on"), SAVED_MARK_MS);
  },

  open(id, saveFirst = true) {
    if (saveFirst && id !== currentId) this.saveCurrent();
    currentId = notes.some((n) => n.id === id) ? id : notes[0].id;
    save("notesCurrent", currentId);
    const note = currentNote();
    this.editor.innerHTML = sanitize(note.html);
    this.nameField.value = note.name;
    this.paintCounts();
    this.paintList();
  },

  create() {
    this.saveCurrent();
    const note = { id: newId(), name: nextNoteName(notes), html: "", at: Date.now() };
    notes.unshift(note);
    storeNotes();
    this.open(note.id, false);
    setTimeout(() => {
      this.nameField.focus({ preventScroll: true });
      this.nameField.select();
    }, 50);
  },

  rename(note, text) {
    const name = String(text).trim().slice(0, NAME_MAX);
    if (note && name && name !== note.name) {
      note.name = name;
      storeNotes();
    }
    if (note === currentNote()) this.nameField.value = currentNote().name;
    this.paintList();
  },

  remove(note) {
    notes = notes.filter((n) => n !== note);
    if (!notes.length) notes = [{ id: newId(), name: "Note 1", html: "", at: Date.now() }];
    const wasOpen = note.id === currentId;
    storeNotes();
    if (wasOpen) this.open(notes[0].id, false);
    else this.paintList();
  },

  command(cmd) {
    this.editor.focus({ preventScroll: true });
    if (cmd === "heading") {
      document.execCommand("formatBlock", false, this.headingAtCaret() ? "div" : "h3");
    } else if (cmd === "highlight") {
      document.execCommand("styleWithCSS", false, true);
      document.execCommand("hiliteColor", false, this.highlightAtCaret() ? "transparent" : HIGHLIGHT);
      document.execCommand("styleWithCSS", false, false);
    } else if (cmd === "clear") {
      document.execCommand("removeFormat");
      document.execCommand("formatBlock", false, "div");
    } else {
      document.execCommand(cmd);
    }
    this.paintTools();
    this.paintCounts();
    this.saveCurrent();
  },

  caretElement() {
    const sel = window.getSelection();
    let node = sel && sel.anchorNode;
    if (!node || !this.editor.contains(node)) return null;
    if (node.nodeType !== Node.ELEMENT_NODE) node = node.parentElement;
    return node;
  },

  headingAtCaret() {
    const el = this.caretElement();
    const heading = el && el.closest("h1, h2, h3, h4");
    return !!heading && this.editor.contains(heading);
  },

  highlightAtCaret() {
    for (let el = this.caretElement(); el && el !== this.editor; el = el.parentElement) {
      if (/255,\s*214,\s*10/.test(el.style.backgroundColor)) return true;
    }
    return false;
  },

  paintTools() {
    for (const [cmd, button] of this.tools) {
      let on = false;
      if (cmd === "heading") on = this.headingAtCaret();
      else if (cmd === "highlight") on = this.highlightAtCaret();
      else if (cmd !== "clear") on = this.caretElement() !== null && document.queryCommandState(cmd);
      button.classList.toggle("on", on);
    }
  },

  paintCounts() {
    const text = wordText(this.editor);
    const words = (text.match(/\S+/g) || []).length;
    this.countsEl.textContent = plural(words, "word") + " · " + plural(notes.length, "note");
    this.editor.classList.toggle("blank", !text.trim() && !this.editor.querySelector("li"));
  },

  paintList() {
    this.list.replaceChildren(...notes.map((n) => this.row(n)));
  },

  row(note) {
    const del = h("button.note-del", { type: "button", title: "Delete note", html: icon("trash") });
    let armed = null;
    del.addEventListener("click", (e) => {
      e.stopPropagation();
      const html = note.id === currentId ? this.editor.innerHTML : note.html;
      if (armed || isBlank(html)) {
        clearTimeout(armed);
        this.remove(note);
        return;
      }
      del.classList.add("armed");
      del.title = "Click again to delete";
      armed = setTimeout(() => {
        armed = null;
        del.classList.remove("armed");
        del.title = "Delete note";
      }, CONFIRM_MS);
    });
    const nameEl = h("b.note-name", { text: note.name });
    const row = h(
      "div.note-row" + (note.id === currentId ? ".on" : ""),
      {
        "data-key": note.id,
        title: "Double-click to rename · drag to reorder",
        onclick: () => {
          if (note.id === currentId) return;
          this.open(note.id);
          setTimeout(() => this.focusEnd(), 250);
        },
        ondblclick: () => this.renameInPlace(note, nameEl),
      },
      [
        h("div.note-info", null, [nameEl, h("span.note-line", { text: changedLabel(note.at) + "  " + plainText(note.html).slice(0, 40) })]),
        del,
      ],
    );
    return row;
  },

  renameInPlace(note, nameEl) {
    const field = h("input.note-rename", { type: "text", maxlength: NAME_MAX, value: note.name });
    let finished = false;
    const finish = (commit) => {
      if (finished) return;
      finished = true;
      if (commit) this.rename(note, field.value);
      else this.paintList();
    };
    field.addEventListener("keydown", (e) => {
      e.stopPropagation();
      if (e.key === "Enter") finish(true);
      else if (e.key === "Escape") finish(false);
    });
    field.addEventListener("blur", () => finish(true));
    field.addEventListener("click", (e) => e.stopPropagation());
    nameEl.replaceWith(field);
    field.focus();
    field.select();
  },
};
