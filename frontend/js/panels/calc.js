// The "Calculator" panel: an expression field with a live preview, a history of the last 30
// calculations and an on-screen keypad. The language itself is in calc-eval.js. Stores
// "calcHistory" and "calcAns". Hears and emits no bus events.

import { load, save } from "../store.js";
import { h } from "../util.js";
import { icon } from "../icons.js";
import { evaluate as evaluateWith, fmtNum, plainNum } from "./calc-eval.js";

export { fmtNum };

const HISTORY_MAX = 30;
const NAMES_BACKSPACED_WHOLE = ["ans", "sqrt", "sin", "cos", "tan", "log", "ln"];
// After "=", inserting one of these starts a new calculation; anything else continues from the result.
const STARTS_NEW = /^[0-9.π(√a]/;

const history = (() => {
  const stored = load("calcHistory", []);
  return Array.isArray(stored) ? stored.filter((e) => e && typeof e.expr === "string") : [];
})();
let ans = Number(load("calcAns", 0)) || 0;

/** The value of an expression, with `ans` as the last stored answer. */
export function evaluate(text) {
  return evaluateWith(text, ans);
}

// [label, kind, action]: kind "fn", "op", "eq" or "" (digits); action inserts the label unless named.
const KEYS = [
  ["C", "fn", "clear"], ["(", "fn"], [")", "fn"], ["%", "fn"], ["÷", "op"],
  ["7", ""], ["8", ""], ["9", ""], ["^", "fn"], ["×", "op"],
  ["4", ""], ["5", ""], ["6", ""], ["√", "fn", null, "sqrt", "Square root"], ["−", "op"],
  ["1", ""], ["2", ""], ["3", ""], ["π", "fn"], ["+", "op"],
  ["0", ""], [".", ""], ["", "fn", "backspace", "backspace", "Backspace"], ["ans", "fn"], ["=", "eq", "equals"],
];

export default {
  id: "calc",
  title: "Calculator",
  icon: "calc",

  mount(root) {
    this.justEvaluated = false;
    this.field = h("input.calc-expr", {
      type: "text", placeholder: "0", spellcheck: "false", autocomplete: "off",
      oninput: () => {
        this.justEvaluated = false;
        this.preview();
      },
      onkeydown: (e) => this.onKey(e),
    });
    this.result = h("div.calc-result");
    this.list = h("div.calc-history");

    const keypad = h(
      "div.calc-keys",
      null,
      KEYS.map(([label, kind, action, iconName, title]) =>
        h("button.calc-key" + (kind ? ".calc-" + kind : ""), {
          type: "button",
          title,
          "data-key": label || action,
          html: iconName ? icon(iconName) : null,
          text: iconName ? null : label,
          // The field keeps the focus, so typing goes on after a key press.
          onpointerdown: (e) => e.preventDefault(),
          onclick: () => this.press(action || "insert", label),
        }),
      ),
    );

    root.append(
      h("div.calc", null, [
        h("div.calc-main", null, [
          h("div.calc-display", null, [this.field, this.result]),
          h("div.calc-hist-head", null, [
            h("span", { text: "History" }),
            h("button.btn.calc-clear", { type: "button", html: icon("trash"), title: "Clear history", onclick: () => this.clearHistory() }, " Clear history"),
          ]),
          this.list,
        ]),
        keypad,
      ]),
    );
    this.paintHistory(false);
  },

  show() {
    setTimeout(() => this.field && this.field.focus({ preventScroll: true }), 250);
  },

  onKey(e) {
    if (e.key === "Enter") {
      e.preventDefault();
      this.equals();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      this.clear();
    } else if (e.key === "*" || e.key === "/") {
      e.preventDefault();
      this.insert(e.key === "*" ? "×" : "÷");
    }
  },

  press(action, label) {
    if (action === "clear") this.clear();
    else if (action === "backspace") this.backspace();
    else if (action === "equals") this.equals();
    else this.insert(label);
  },

  setResult(text, kind) {
    this.result.textContent = text;
    this.result.className = "calc-result" + (kind ? " " + kind : "");
  },

  preview() {
    const text = this.field.value.trim();
    if (!text) return this.setResult("", "");
    try {
      this.setResult("= " + fmtNum(evaluate(text)), "preview");
    } catch {
      this.setResult("", "");
    }
  },

  clear() {
    this.field.value = "";
    this.justEvaluated = false;
    this.preview();
  },

  insert(text) {
    const f = this.field;
    if (this.justEvaluated) {
      if (STARTS_NEW.test(text)) f.value = "";
      f.setSelectionRange(f.value.length, f.value.length);
      this.justEvaluated = false;
    }
    f.setRangeText(text, f.selectionStart, f.selectionEnd, "end");
    this.preview();
  },

  backspace() {
    const f = this.field;
    this.justEvaluated = false;
    let { selectionStart: start, selectionEnd: end } = f;
    if (start === end) {
      const before = f.value.slice(0, start);
      const name = NAMES_BACKSPACED_WHOLE.find((n) => before.endsWith(n));
      start = Math.max(0, start - (name ? name.length : 1));
    }
    f.setRangeText("", start, end, "end");
    this.preview();
  },

  equals() {
    const expr = this.field.value.trim();
    if (!expr) return;
    let value;
    try {
      value = evaluate(expr);
    } catch (e) {
      this.setResult(e.message, "error");
      return;
    }
    const result = fmtNum(value);
    if (Number.isFinite(value)) {
      ans = value;
      save("calcAns", ans);
    }
    if (!history.length || history[0].expr !== expr) {
      history.unshift({ expr, result });
      history.length = Math.min(history.length, HISTORY_MAX);
      save("calcHistory", history);
    }
    this.field.value = plainNum(value);
    this.justEvaluated = true;
    this.setResult("= " + result, "done");
    // Every evaluation brings the top row in, also one that repeats the last entry.
    this.paintHistory(true);
  },

  clearHistory() {
    history.length = 0;
    save("calcHistory", history);
    this.paintHistory(false);
  },

  paintHistory(animateFirst) {
    if (!history.length) {
      this.list.replaceChildren(h("div.calc-tip", { text: "Tip: type freely — e.g. 15% × 240, 2^10, sqrt(81), sin(pi/2)" }));
      return;
    }
    this.list.replaceChildren(
      ...history.map((entry, i) =>
        h("button.calc-row" + (animateFirst && i === 0 ? ".item-new" : ""), {
          type: "button",
          title: "Click to reuse",
          onclick: () => {
            this.field.value = entry.expr;
            this.justEvaluated = false;
            this.preview();
            this.field.focus({ preventScroll: true });
          },
        }, [h("span.calc-row-expr", { text: entry.expr }), h("b.calc-row-result", { text: String(entry.result ?? "") })]),
      ),
    );
  },
};
