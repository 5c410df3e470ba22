// system-gauges: the System panel's arithmetic, without a page: a reading turned into a gauge
// (text, meter width, colour, extra text), the network history window and the sparkline's points.
// Pure functions; no state.

import { fmtBytes } from "../util.js";

export const HIST = 60;
export const SPARK_FLOOR = 50_000; // bytes per second: the scale never drops below it

const num = (v) => (typeof v === "number" && Number.isFinite(v) ? v : null);

/** The meter colour for a percentage. */
export function gaugeColor(p) {
  if (p > 85) return "var(--red)";
  if (p > 60) return "var(--orange)";
  return "var(--green)";
}

function gauge(value, pct, unit, extra = "") {
  const p = num(pct) ?? 0;
  const width = Math.round(Math.min(100, p));
  return { text: value === null ? "–" : Math.round(value) + unit, width: Math.max(0, width), color: gaugeColor(p), extra };
}

/** The four gauges {cpu, ram, gpu, temp} of a sample, each {text, width, color, extra}. */
export function gauges(sys) {
  const s = sys || {};
  const cpu = num(s.cpu);
  const gpu = num(s.gpu);
  const temp = num(s.temp);
  const total = num(s.ram_total) ?? 0;
  const used = num(s.ram_used) ?? 0;
  const ram = total > 0 ? (used / total) * 100 : null;
  return {
    cpu: gauge(cpu, cpu, "%"),
    ram: gauge(ram, ram, "%", total > 0 ? fmtBytes(used) + " / " + fmtBytes(total) : ""),
    gpu: gauge(gpu, gpu, "%"),
    temp: gauge(temp, temp, "°C", temp === null ? "not available" : ""),
  };
}

/** `list` with `value` (0 when missing) appended and only the last HIST values kept; in place. */
export function pushSample(list, value) {
  list.push(num(value) ?? 0);
  while (list.length > HIST) list.shift();
  return list;
}

/** The sparkline's polylines for a canvas of `w` by `h`, `pad` kept clear above and below:
 * {max, rx: [[x, y]...], tx: [...]}. */
export function sparkPoints(rx, tx, w, h, pad = 4) {
  const max = Math.max(SPARK_FLOOR, ...rx, ...tx);
  const line = (list) => list.map((v, i) => [(i / (HIST - 1)) * w, h - pad - (v / max) * (h - 2 * pad)]);
  return { max, rx: line(rx), tx: line(tx) };
}
