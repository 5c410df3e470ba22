// idle-draw: the nodes for the idle layer's and the peek row's parts (records
// from idle-model.js). Outside text (titles, artists, app names) goes in as
// text nodes; markup is only our own icons and the progress arc.

import { h } from "./util.js";
import { icon, batteryIcon } from "./icons.js";
import { artTinted } from "./art-colors.js";

function arc(frac, size, color) {
  // Progress circle drawn from the top; a 3 px stroke.
  const r = (size - 3) / 2;
  const c = 2 * Math.PI * r;
  const f = Math.min(1, Math.max(0, Number(frac) || 0));
  const svg = `<svg viewBox="0 0 ${size} ${size}" width="${size}" height="${size}">` +
    `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" class="arc-track"/>` +
    `<circle cx="${size / 2}" cy="${size / 2}" r="${r}" class="arc-fill" stroke="${color}" ` +
    `stroke-dasharray="${c.toFixed(2)}" stroke-dashoffset="${(c * (1 - f)).toFixed(2)}" ` +
    `transform="rotate(-90 ${size / 2} ${size / 2})"/></svg>`;
  return h("span.arc", { html: svg });
}

function art(url, dim) {
  const box = h("span.art" + (dim ? ".dim" : ""));
  if (typeof url === "string" && url) box.append(h("img", { src: url, alt: "" }));
  return box;
}

// The equaliser's four bars, in the album's colour (also on the track card).
export function equaliser(playing) {
  return artTinted(h("span.eq" + (playing ? "" : ".paused"), {}, [h("i"), h("i"), h("i"), h("i")]));
}

function batteryEl(b) {
  const cls = "span.batt.tnum" + (b.low ? ".low" : "") + (b.charging ? ".charging" : "");
  return h(cls, {}, [h("span", { text: `${b.percent}% ` }), h("span.batt-ic", { html: batteryIcon(b.percent, b.charging, 22) })]);
}

function timerGlyph(t, size) {
  return t.up ? h("span.ic", { html: icon("stopwatch"), style: { color: t.color } }) : arc(t.frac, size, t.color);
}

export function drawPart(p) {
  switch (p.kind) {
    case "art": return art(p.url, p.dim);
    case "mic": return h("span.ic.red", { html: icon(p.muted ? "micOff" : "mic") });
    case "cam": return h("span.ic.red", { html: icon("cam") });
    case "timer-icon": return timerGlyph(p.timer, 18);
    case "timer-time": return h("span.ttime.tnum", { text: p.text, style: { color: p.timer.color } });
    case "timer-chip":
      return h("span.chip.tnum", { style: { color: p.timer.color } }, [timerGlyph(p.timer, 14), h("span", { text: p.text })]);
    case "meeting-app":
      return h("span.meet", {}, [h("span.ellipsis", { text: p.name }), p.more > 0 ? h("span.more", { text: `+${p.more}` }) : null]);
    case "eq": return equaliser(p.playing);
    case "download": return h("span.ic", { html: icon("download"), style: { color: "var(--blue)" } });
    case "upload": return h("span.ic", { html: icon("upload"), style: { color: "var(--teal)" } });
    case "speed": return h("span.speed.tnum", { text: p.text, style: { color: p.color } });
    case "app": return h("span.app.muted.ellipsis", { text: p.name });
    case "battery": return batteryEl(p);
    case "badge": return h("span.badge.tnum", { text: p.text });
    case "dot": return h("span.dot" + (p.pulse ? ".pulse" : ""), { style: { "--dot": p.color } });
    case "eyes": return h("span.eyes", {}, [h("i"), h("i")]);
    case "clock": return h("span.clock.tnum", { text: p.text });
    case "date": return h("span.date", { text: p.text });
    case "weather": return h("span.weather.tnum" + (p.faint ? ".faint" : ""), { text: p.text });
    default: return null;
  }
}

export function drawPeekPart(p) {
  switch (p.kind) {
    case "timer":
      return h("span.pk-timer.tnum", { style: { color: p.timer.color } }, [
        h("span.ic", { html: icon(p.timer.up ? "stopwatch" : "timer") }),
        h("b", { text: p.timer.label }),
        h("span", { text: p.text }),
      ]);
    case "media":
      return h("span.pk-media", {}, [
        art(p.url, false),
        h("b.ellipsis", { text: p.title, style: { maxWidth: p.titleMax + "px" } }),
        p.artist != null ? h("span.sep") : null,
        p.artist != null ? h("span.muted.ellipsis.artist", { text: p.artist }) : null,
        equaliser(p.playing),
      ]);
    case "date": return h("b", { text: p.text });
    case "time": return h("span.tnum", { text: p.text });
    case "weather": return h("span", { text: p.text });
    case "battery":
      return h("span.batt.tnum", {}, [
        h("span", { text: `${p.percent}%` }),
        h("span.batt-ic", { html: batteryIcon(p.percent, p.charging, 22) }),
      ]);
    default: return null;
  }
}
