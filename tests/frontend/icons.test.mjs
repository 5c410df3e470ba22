// Icon set, battery gauge, weather tables and app colours, in node.
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { icon, batteryIcon, weatherEmoji, weatherLabel, LOGO, ICON_NAMES } from "../../frontend/js/icons.js";
import { appColor, isImageUrl, appIcon, KNOWN } from "../../frontend/js/appcolors.js";
import { hashColor } from "../../frontend/js/util.js";

const FRONTEND_JS = fileURLToPath(new URL("../../frontend/js/", import.meta.url));

// The icon names the front end's code asks for by a literal: the first argument of icon(),
// tinted() and iconButton() (each branch of a choice in it), and `icon: "name"` entries of
// menus and panels. Emoji and markup are no names.
function namesInCode() {
  const used = new Map(); // name -> file
  for (const file of fs.readdirSync(FRONTEND_JS, { recursive: true })) {
    if (!file.endsWith(".js")) continue;
    const src = fs.readFileSync(path.join(FRONTEND_JS, file), "utf8");
    for (const call of src.matchAll(/\b(?:icon|tinted|iconButton)\(([^(),]*)/g)) {
      for (const lit of call[1].matchAll(/(===\s*|!==\s*)?(["'])([A-Za-z0-9]+)\2/g)) if (!lit[1]) used.set(lit[3], file);
    }
    for (const entry of src.matchAll(/\bicon:\s*(["'])([A-Za-z0-9]+)\1/g)) used.set(entry[2], file);
  }
  return used;
}

describe("icons", () => {
  test("every icon the code asks for by name is in the set", () => {
    const used = namesInCode();
    assert.ok(used.size > 20, "the scan finds the names in the code");
    for (const [name, file] of used) assert.ok(ICON_NAMES.includes(name), `${file} asks for "${name}"`);
  });

  test("every icon of the set is drawn, in the frame every view relies on", () => {
    for (const name of ICON_NAMES) {
      const svg = icon(name);
      assert.match(svg, /^<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round"><g stroke-width="1.9">.+<\/g><\/svg>$/, name);
    }
    for (const solid of ["play", "pause", "next", "prev", "bolt", "heart", "discord", "pinFill", "bookmarkFill", "live", "listBullet"]) {
      assert.match(icon(solid), /fill="currentColor"/, solid);
    }
  });

  test("an unknown name is an empty square, a class is escaped", () => {
    assert.match(icon("nope"), /^<svg viewBox="0 0 24 24"[^>]*><\/svg>$/);
    assert.match(icon("toString"), /><\/svg>$/);
    assert.match(icon("x", "ic big"), /^<svg class="ic big" /);
    assert.ok(icon("x", '"><img src=x onerror=alert(1)>').startsWith('<svg class="&quot;&gt;&lt;img'));
  });

  test("battery gauge: width, colour and bolt by level and charging", () => {
    const fill = (svg) => /<rect x="2.5" y="2.5" width="([^"]+)" height="7" rx="1.6" fill="([^"]+)"/.exec(svg).slice(1);
    const cases = [
      // pct, charging, fill width, fill colour, bolt
      [0, false, "1.5", "var(--red)", false],
      [20, false, "3.2", "var(--red)", false],
      [21, false, "3.36", "#fff", false],
      [100, false, "16", "#fff", false],
      [5, true, "1.5", "var(--green)", true],
    ];
    for (const [pct, charging, w, color, bolt] of cases) {
      const svg = batteryIcon(pct, charging);
      assert.deepEqual(fill(svg), [w, color], `${pct}% ${charging}`);
      assert.equal(svg.includes('fill="#000"'), bolt);
    }
    assert.match(batteryIcon(), /width="24" height="12" viewBox="0 0 24 12"/);
    assert.match(batteryIcon(50, false, 30), /width="30" height="15"/);
  });

  test("weather codes by range", () => {
    const cases = [
      // code, day, night, label
      [0, "☀️", "🌙", "Clear"],
      [1, "🌤️", "☁️", "Partly cloudy"],
      [2, "🌤️", "☁️", "Partly cloudy"],
      [-4, "🌤️", "☁️", "Partly cloudy"],
      [3, "☁️", "☁️", "Cloudy"],
      [45, "🌫️", "🌫️", "Foggy"],
      [51, "🌦️", "🌦️", "Drizzle"],
      [63, "🌧️", "🌧️", "Rain"],
      [75, "❄️", "❄️", "Snow"],
      [81, "🌧️", "🌧️", "Heavy rain"],
      [85, "🌨️", "🌨️", "Snow showers"],
      [95, "⛈️", "⛈️", "Thunderstorm"],
    ];
    for (const [code, day, night, label] of cases) {
      assert.equal(weatherEmoji(code), day, `day ${code}`);
      assert.equal(weatherEmoji(code, false), night, `night ${code}`);
      assert.equal(weatherLabel(code), label, `label ${code}`);
    }
  });

  // WebKit zooms a stroke width given on the outermost svg element as a CSS length and then
  // scales it again with the viewBox: under the page zoom by the desktop's font DPI the lines come
  // out zoom times too thick. Widths belong on the shapes or a group inside.
  test("no svg element of the front end carries a stroke width of its own", () => {
    const opening = (markup) => markup.match(/<svg\b[^>]*>/g) || [];
    const drawn = [...ICON_NAMES.map((n) => icon(n, "c")), icon("nope"), batteryIcon(50, true), batteryIcon(5), LOGO];
    for (const markup of drawn) {
      for (const tag of opening(markup)) assert.doesNotMatch(tag, /stroke-width/, tag);
    }
    for (const file of fs.readdirSync(FRONTEND_JS, { recursive: true })) {
      if (!file.endsWith(".js")) continue;
      const src = fs.readFileSync(path.join(FRONTEND_JS, file), "utf8");
      for (const tag of opening(src)) assert.doesNotMatch(tag, /stroke-width/, `${file}: ${tag}`);
      // An svg made through the DOM: its attributes are given in the same call.
      for (const call of src.matchAll(/svg\(\s*["']svg["'],\s*\{[^}]*\}/g)) {
        assert.doesNotMatch(call[0], /stroke-width/, `${file}: ${call[0]}`);
      }
    }
  });

  test("the logo is a 40 px drawing on a 64 grid in the midnight colours", () => {
    assert.match(LOGO, /^<svg width="40" height="40" viewBox="0 0 64 64"/);
    assert.ok(LOGO.includes("#5e5ce6") && LOGO.includes("#bf5af2"));
  });
});

describe("app colours", () => {
  test("brand colours, first key contained wins", () => {
    const cases = [
      ["Gmail", "#ea4335"], ["Mail", "#0a84ff"], ["Outlook Mail", "#0078d4"], ["Hotmail", "#0a84ff"],
      ["LINE", "#06c755"], ["WhatsApp", "#25d366"], ["Microsoft Teams", "#5b5fc7"], ["zoom.us", "#2d8cff"],
      ["Spotify Premium", "#1db954"],
    ];
    for (const [name, color] of cases) assert.equal(appColor(name), color, name);
    assert.equal(KNOWN.length, 13);
  });

  test("any other name gets its stable name colour", () => {
    for (const name of ["Signal", "", "Visual Studio"]) {
      assert.equal(appColor(name), hashColor(name));
      assert.equal(appColor(name), appColor(name));
    }
    assert.equal(appColor(), hashColor(""));
  });

  test("isImageUrl accepts only complete Base64 image data URLs under 600,000 characters", () => {
    const head = "data:image/png;base64,";
    const cases = [
      [head + "iVBORw0KGgo=", true],
      ["data:image/jpeg;base64,/9j/4AAQ", true],
      ["data:image/gif;base64,R0lGOD+/", true],
      ["data:image/webp;base64,UklGR", true],
      [head + "iVBOR\nw0KGgo=", false],
      [head + "iVBOR w0KGgo=", false],
      ["data:image/svg+xml;base64,PHN2Zz4=", false],
      ["data:image/png,rawtext", false],
      [head, false],
      ["https://example.com/a.png", false],
      [head + "A".repeat(600_000 - head.length), false],
      [head + "A".repeat(599_999 - head.length), true],
      [null, false],
      [{ toString: () => head + "AAAA" }, false],
    ];
    for (const [value, ok] of cases) assert.equal(isImageUrl(value), ok, String(value).slice(0, 40));
  });

  test("an app without a remembered logo has the empty text", () => {
    assert.equal(appIcon("Nobody"), "");
    assert.equal(appIcon(undefined), "");
  });
});
