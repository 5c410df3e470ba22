// theme: the island's look from the settings and the music: the accent colour,
// glow, aurora, gradient background and its motion, the gradient strength, the
// reduced-motion class and the font. Re-applied on every "settings" change and
// every media and album-art event (start-up wires that). Also the spring the
// island's size changes run on. Emits nothing.

import { settings, state, entryOf, ACCENTS, GRADIENTS, FONTS } from "./store.js";
import { springEasing, setStyleProperty } from "./util.js";

// Gradient strength -> opacity of the glow behind the pill.
const STRENGTH = Object.freeze({ subtle: "24%", medium: "38%", vivid: "54%" });

let defaultStacks = { font: "", text: "" };
let lastFontStack = null;

const root = () => document.getElementById("island");
const playing = () => !!(state.media && state.media.has && state.media.playing);

// The stylesheet's own font stacks, put back when no font is chosen.
export function noteDefaultFonts() {
  const cs = getComputedStyle(document.documentElement);
  defaultStacks = { font: cs.getPropertyValue("--font").trim(), text: cs.getPropertyValue("--font-text").trim() };
}

function gradientColors() {
  if (settings.gradientAdaptive && playing() && state.artColors) return state.artColors;
  return entryOf(GRADIENTS, settings.gradient, "midnight").colors;
}

// Characters that could close the custom property or the quoted family name are dropped.
function customFontStack(name, textStack) {
  const clean = String(name || "").replace(/[;{}<>"'\\]/g, "").trim();
  return clean ? '"' + clean + '", ' + textStack : null;
}

function applyFont() {
  const stack =
    settings.font === "custom"
      ? customFontStack(settings.fontCustom, defaultStacks.text)
      : entryOf(FONTS, settings.font, "system").stack;
  if (stack === lastFontStack) return;
  lastFontStack = stack;
  const rs = document.documentElement.style;
  rs.setProperty("--font", stack || defaultStacks.font);
  rs.setProperty("--font-text", stack || defaultStacks.text);
}

export function applyTheme() {
  document.documentElement.style.setProperty("--accent", entryOf(ACCENTS, settings.accent, "blue"));
  const el = root();
  el.classList.toggle("fx-glow", !!settings.glow);
  el.classList.toggle("fx-aurora", !!settings.aurora && playing() && !!state.artColors);
  el.classList.toggle("bg-gradient", settings.background === "gradient");
  el.classList.toggle("bg-motion", !!settings.gradientMotion && !settings.reduceMotion);
  // On the body, which the gradient is drawn on, not the pill: they are not inherited, so a new
  // theme or track colour (and each step of its transition) restyles the body alone.
  const [g1, g2] = gradientColors();
  const body = el.querySelector(".body");
  if (body) {
    setStyleProperty(body, "--g1", g1);
    setStyleProperty(body, "--g2", g2);
  }
  el.style.setProperty("--ga", entryOf(STRENGTH, settings.gradientStrength, "medium"));
  document.body.classList.toggle("reduce-motion", !!settings.reduceMotion);
  applyFont();
}

/** The spring the island's size changes run on (--spring, and its length --dur unless the system
 * asks for reduced motion); initIsland calls it once. */
export function installSpring() {
  const supported = typeof CSS !== "undefined" && CSS.supports &&
    CSS.supports("transition-timing-function", "linear(0, 1)");
  if (!supported) return; // the base stylesheet's cubic-bezier stays
  const { easing, duration } = springEasing({ stiffness: 230, damping: 23, mass: 1 });
  const rs = document.documentElement.style;
  rs.setProperty("--spring", easing);
  // An inline --dur would beat the stylesheet's reduced-motion rule: under
  // that preference the spring's length stays off the page.
  const reduced = matchMedia("(prefers-reduced-motion: reduce)");
  const applyLength = () => {
    if (reduced.matches) rs.removeProperty("--dur");
    else rs.setProperty("--dur", duration.toFixed(2) + "s");
  };
  applyLength();
  reduced.addEventListener("change", applyLength);
}
