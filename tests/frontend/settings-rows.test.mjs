// The Settings panel's declarative list against the settings it edits: every row names a
// setting that exists, and every choice row can show the setting's default.
import { test } from "node:test";
import assert from "node:assert/strict";
import { GROUPS } from "../../frontend/js/panels/settings-rows.js";
import { DEFAULTS } from "../../frontend/js/store.js";

const rows = GROUPS.flatMap((g) => g.rows);

test("every row edits a setting that has a default, each key once", () => {
  const keys = rows.flatMap((r) => r.keys || (r.key ? [r.key] : []));
  for (const key of keys) assert.ok(Object.hasOwn(DEFAULTS, key), key);
  assert.equal(new Set(keys).size, keys.length);
  for (const r of rows) if (!r.key && !r.keys) assert.ok(["autostart", "info"].includes(r.type), r.label);
});

test("every dropdown offers its setting's default, and every range holds it", () => {
  for (const r of rows.filter((x) => x.type === "select")) {
    assert.ok(Object.hasOwn(r.options, DEFAULTS[r.key]), `${r.key}: ${DEFAULTS[r.key]}`);
  }
  for (const r of rows.filter((x) => x.type === "range")) {
    const v = DEFAULTS[r.key];
    assert.ok(v >= r.min && v <= r.max && (v - r.min) % r.step === 0, r.key);
  }
});
