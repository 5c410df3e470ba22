// The calculator's expression language and its number format, with no DOM and no state: a
// tokenizer and a recursive-descent parser that computes as it parses. Text is never run as
// code. Percentages follow everyday use: the right side of "+" or "-" that is a bare "n%" is a
// share of the left side (200 + 10% is 220). Errors are thrown as Error with the text the panel
// shows.

const CONSTANTS = { pi: Math.PI, "π": Math.PI, e: Math.E };

const FUNCTIONS = {
  sin: Math.sin, cos: Math.cos, tan: Math.tan, asin: Math.asin, acos: Math.acos, atan: Math.atan,
  ln: Math.log, log: Math.log10, sqrt: Math.sqrt, abs: Math.abs, round: Math.round,
  floor: Math.floor, ceil: Math.ceil, exp: Math.exp,
};

const OPERATORS = "+-*/^%()!√";
const FACTORIAL_LIMIT = 170; // 171! is beyond the largest double

const quoted = (s) => "“" + s + "”";
const fail = (message) => {
  throw new Error(message);
};

const isDigit = (c) => c >= "0" && c <= "9";
const isLetter = (c) => /^[A-Za-z]$/.test(c);

function readNumber(src, start) {
  let i = start;
  while (isDigit(src[i] ?? "")) i++;
  if (src[i] === ".") {
    i++;
    while (isDigit(src[i] ?? "")) i++;
  }
  const mantissa = src.slice(start, i);
  if (mantissa === "" || mantissa === ".") fail("bad number");
  if (src[i] === "e" || src[i] === "E") {
    let j = i + 1;
    if (src[j] === "+" || src[j] === "-") j++;
    // "2e" without digits is 2 times e: the "e" then starts a name.
    if (isDigit(src[j] ?? "")) {
      while (isDigit(src[j] ?? "")) j++;
      i = j;
    }
  }
  if (src[i] === ".") fail("bad number");
  const text = src.slice(start, i);
  return { token: { type: "num", value: Number(text), text }, end: i };
}

export function tokenize(text) {
  const src = String(text).replace(/×/g, "*").replace(/÷/g, "/").replace(/−/g, "-").replace(/,/g, ".");
  const tokens = [];
  let i = 0;
  while (i < src.length) {
    const c = src[i];
    if (/\s/.test(c)) {
      i++;
    } else if (isDigit(c) || c === ".") {
      const { token, end } = readNumber(src, i);
      tokens.push(token);
      i = end;
    } else if (c === "π") {
      tokens.push({ type: "name", value: "π", text: "π" });
      i++;
    } else if (isLetter(c)) {
      let j = i;
      while (j < src.length && isLetter(src[j])) j++;
      const name = src.slice(i, j).toLowerCase();
      tokens.push({ type: "name", value: name, text: name });
      i = j;
    } else if (OPERATORS.includes(c)) {
      tokens.push({ type: "op", value: c, text: c });
      i++;
    } else {
      // A whole code point, so an emoji is named as itself and not half of it.
      fail("unexpected " + quoted(String.fromCodePoint(src.codePointAt(i))));
    }
  }
  return tokens;
}

function factorial(n) {
  if (!Number.isInteger(n) || n < 0) fail("factorial needs a whole number");
  if (n > FACTORIAL_LIMIT) return Infinity;
  let out = 1;
  for (let k = 2; k <= n; k++) out *= k;
  return out;
}

class Parser {
  constructor(tokens, ans) {
    this.tokens = tokens;
    this.pos = 0;
    this.ans = ans;
    // Whether the postfix term parsed last ended in "%": a sum reads it for its right side.
    this.pct = false;
  }

  peek() {
    return this.tokens[this.pos];
  }

  isOp(value) {
    const t = this.peek();
    return !!t && t.type === "op" && t.value === value;
  }

  startsPrimary() {
    const t = this.peek();
    return !!t && (t.type === "num" || t.type === "name" || (t.type === "op" && (t.value === "(" || t.value === "√")));
  }

  sum() {
    let left = this.product();
    while (this.isOp("+") || this.isOp("-")) {
      const minus = this.tokens[this.pos++].value === "-";
      const right = this.product();
      const part = this.pct ? left * right : right;
      left = minus ? left - part : left + part;
    }
    return left;
  }

  product() {
    let left = this.signed();
    for (;;) {
      if (this.isOp("*") || this.isOp("/")) {
        const divide = this.tokens[this.pos++].value === "/";
        const right = this.signed();
        left = divide ? left / right : left * right;
      } else if (this.startsPrimary()) {
        left *= this.signed();
      } else {
        return left;
      }
      this.pct = false;
    }
  }

  signed() {
    if (this.isOp("-")) {
      this.pos++;
      return -this.signed();
    }
    if (this.isOp("+")) {
      this.pos++;
      return this.signed();
    }
    return this.power();
  }

  power() {
    const base = this.postfix();
    if (!this.isOp("^")) return base;
    this.pos++;
    const exponent = this.signed();
    this.pct = false;
    return Math.pow(base, exponent);
  }

  postfix() {
    let value = this.primary();
    this.pct = false;
    while (this.isOp("%") || this.isOp("!")) {
      const op = this.tokens[this.pos++].value;
      value = op === "%" ? value / 100 : factorial(value);
      this.pct = op === "%";
    }
    return value;
  }

  // The ")" that closes a group may be left off at the very end of the text.
  closeGroup() {
    if (this.isOp(")")) this.pos++;
    else if (this.peek()) fail("expected )");
  }

  primary() {
    const t = this.peek();
    if (!t) fail("incomplete");
    this.pos++;
    if (t.type === "num") return t.value;
    if (t.type === "name") return this.named(t.value);
    if (t.value === "(") {
      const value = this.sum();
      this.closeGroup();
      return value;
    }
    if (t.value === "√") return Math.sqrt(this.signed());
    return fail("unexpected " + quoted(t.text));
  }

  named(name) {
    if (name === "ans") return this.ans;
    if (Object.hasOwn(CONSTANTS, name)) return CONSTANTS[name];
    if (!Object.hasOwn(FUNCTIONS, name)) fail("unknown " + quoted(name));
    const fn = FUNCTIONS[name];
    if (this.isOp("(")) {
      this.pos++;
      const arg = this.sum();
      this.closeGroup();
      return fn(arg);
    }
    return fn(this.signed());
  }
}

/** The value of an expression; throws an Error with the text to show. `ans` is the last answer. */
export function evaluate(text, ans = 0) {
  const parser = new Parser(tokenize(text), Number(ans) || 0);
  const value = parser.sum();
  const left = parser.peek();
  if (left) fail("unexpected " + quoted(left.text));
  return value;
}

/** A number as the calculator shows it. */
export function fmtNum(v) {
  if (Number.isNaN(v)) return "Not a number";
  if (v === Infinity) return "∞";
  if (v === -Infinity) return "-∞";
  const size = Math.abs(v);
  if (v !== 0 && (size >= 1e15 || size < 1e-9)) {
    return v.toExponential(8).replace(/\.?0+e/, "e");
  }
  const rounded = Number(v.toPrecision(14)) || 0; // `|| 0` also turns -0 into 0
  return rounded.toLocaleString("en-US", { maximumFractionDigits: 10 });
}

/** A result as it goes back into the field: 14 significant digits, no grouping, empty when not finite. */
export function plainNum(v) {
  return Number.isFinite(v) ? String(Number(v.toPrecision(14)) || 0) : "";
}
