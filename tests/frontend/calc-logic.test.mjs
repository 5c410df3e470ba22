// The calculator's language and number format, in node: everyday expressions from the panel's
// hint and examples, the percentage rules, and the texts of bad input.

import { test } from "node:test";
import assert from "node:assert/strict";
import { evaluate, fmtNum, plainNum } from "../../frontend/js/panels/calc-eval.js";

test("expressions evaluate to the numbers a user expects, shown in the calculator's format", () => {
  const cases = [
    ["2^3^2", "512"], ["-2^2", "-4"], ["2^-1", "0.5"],
    ["200 + 10%", "220"], ["200 - 10%", "180"], ["200 + -10%", "180"], ["15% × 240", "36"],
    ["200 + 10% × 2", "200.2"], ["200 + (10%)", "200.1"], ["50% + 10%", "0.55"],
    ["2pi", "6.2831853072"], ["3 4", "12"], ["(1+2)(3+4)", "21"], ["2√9", "6"], ["√16", "4"], ["√2^2", "2"],
    ["2e", fmtNum(2 * Math.E)], ["2e3", "2,000"], ["1.5E-2", "0.015"], ["5. + .5", "5.5"],
    ["log10", "1"], ["log 100", "2"], ["sin pi/2", "6.123234e-17"], ["sin(pi/2)", "1"], ["SQRT(81)", "9"],
    ["1,5 + 1", "2.5"], ["(1+2", "3"], ["cos(0", "1"], ["10 − 4 ÷ 2", "8"],
    ["171!", "∞"], ["0!", "1"], ["5!", "120"], ["3!!", "720"],
    ["1/3", "0.3333333333"], ["0.1 + 0.2", "0.3"], ["1234567.891", "1,234,567.891"],
    ["1/0", "∞"], ["-1/0", "-∞"], ["0/0", "Not a number"],
    ["1e15", "1e+15"], ["1.5e-10", "1.5e-10"], ["99999999999999", "99,999,999,999,999"], ["999999999999999", "1,000,000,000,000,000"],
    ["10^400", "∞"], ["-0", "0"],
  ];
  for (const [expr, shown] of cases) assert.equal(fmtNum(evaluate(expr)), shown, expr);
});

test("ans is the last answer given", () => {
  assert.equal(evaluate("ans × 2", 21), 42);
  assert.equal(evaluate("2ans", 3), 6);
  assert.equal(evaluate("ans"), 0);
});

test("bad input fails with the text the panel shows", () => {
  const cases = [
    ["1.2.3", "bad number"], ["5..", "bad number"], [".", "bad number"], ["1e5.3", "bad number"],
    ["1+", "incomplete"], ["", "incomplete"], ["-", "incomplete"], ["sin", "incomplete"],
    ["2)", "unexpected “)”"], ["*3", "unexpected “*”"], ["(1+2]", "unexpected “]”"], ["2 # 3", "unexpected “#”"],
    ["(1+2) 3)", "unexpected “)”"],
    ["foo", "unknown “foo”"], ["sinpi", "unknown “sinpi”"], ["alert(1)", "unknown “alert”"],
    ["constructor", "unknown “constructor”"], ["__proto__", "unexpected “_”"],
    ["3.5!", "factorial needs a whole number"], ["(-3)!", "factorial needs a whole number"],
    ["2 😀", "unexpected “😀”"],
  ];
  for (const [expr, message] of cases) assert.throws(() => evaluate(expr), { message }, expr);
});

test("a result goes back into the field with 14 significant digits and no grouping", () => {
  const cases = [[2 * Math.PI, "6.2831853071796"], [1 / 3, "0.33333333333333"], [1234567.891, "1234567.891"], [Infinity, ""], [NaN, ""], [-0, "0"]];
  for (const [v, text] of cases) assert.equal(plainNum(v), text, String(v));
});
