// panels/stocks-chart: draws a quote's price line on a canvas for the Markets panel:
// the base price dashed, the area under the line shaded, the first and last times at
// the bottom and, while hovered, a read-out of the nearest point. Pure drawing over
// the canvas it is given; no bus, no host.

import { fmtDate, fmtTime } from "../util.js";
import { fmtPrice } from "./stocks-data.js";
import { devicePixels } from "../page-zoom.js";

const TOP = 6;
const BOTTOM = 14;
const UP = "#30d158";
const DOWN = "#ff453a";
const LABEL_FONT = "10px system-ui, sans-serif";
const READOUT_FONT = "600 11px system-ui, sans-serif";

function edgeTime(t, range) {
  if (range === "1d") return fmtTime(t);
  if (range === "1y" || range === "5y") return fmtDate(t, { month: "short", year: "2-digit" });
  return fmtDate(t, { month: "short", day: "numeric" });
}

function readoutTime(t, range) {
  if (range === "1d") return fmtTime(t);
  if (range === "5d") return fmtDate(t, { weekday: "short" }) + " " + fmtTime(t);
  return fmtDate(t, { month: "short", day: "numeric", year: "numeric" });
}

/** The index of the point nearest to x (canvas pixels) across `n` points. */
export function nearestIndex(x, width, n) {
  const i = Math.round(((x - 1) / (width - 2)) * (n - 1));
  return Math.min(n - 1, Math.max(0, i));
}

/** Draws `q` over `range` into `canvas` (sized to its box at the device's pixels); `hoverX` in CSS
 * pixels or null. */
export function drawChart(canvas, q, range, hoverX = null) {
  const ratio = devicePixels();
  const w = canvas.clientWidth;
  const hgt = canvas.clientHeight;
  canvas.width = Math.round(w * ratio);
  canvas.height = Math.round(hgt * ratio);
  const ctx = canvas.getContext("2d");
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, w, hgt);
  const pts = q ? q.points : [];
  if (!pts || pts.length < 2) return;

  const values = pts.map((p) => p.c);
  if (Number.isFinite(q.base)) values.push(q.base);
  let lo = Math.min(...values);
  let hi = Math.max(...values);
  const pad = hi - lo ? (hi - lo) * 0.08 : 1;
  lo -= pad;
  hi += pad;
  const n = pts.length;
  const x = (i) => (i / (n - 1)) * (w - 2) + 1;
  const y = (v) => TOP + (1 - (v - lo) / (hi - lo)) * (hgt - TOP - BOTTOM);
  const rising = !(q.change < 0);
  const color = rising ? UP : DOWN;

  if (Number.isFinite(q.base)) {
    ctx.save();
    ctx.setLineDash([3, 4]);
    ctx.lineWidth = 1;
    ctx.strokeStyle = "rgba(235,235,245,.25)";
    ctx.beginPath();
    ctx.moveTo(0, y(q.base));
    ctx.lineTo(w, y(q.base));
    ctx.stroke();
    ctx.restore();
  }

  const line = new Path2D();
  pts.forEach((p, i) => (i ? line.lineTo(x(i), y(p.c)) : line.moveTo(x(i), y(p.c))));
  const area = new Path2D(line);
  area.lineTo(x(n - 1), hgt - BOTTOM);
  area.lineTo(x(0), hgt - BOTTOM);
  area.closePath();
  const fill = ctx.createLinearGradient(0, TOP, 0, hgt - BOTTOM);
  fill.addColorStop(0, rising ? "rgba(48,209,88,.28)" : "rgba(255,69,58,.28)");
  fill.addColorStop(1, "rgba(0,0,0,0)");
  ctx.fillStyle = fill;
  ctx.fill(area);
  ctx.lineWidth = 1.8;
  ctx.lineJoin = "round";
  ctx.strokeStyle = color;
  ctx.stroke(line);

  ctx.font = LABEL_FONT;
  ctx.fillStyle = "rgba(235,235,245,.38)";
  ctx.textBaseline = "bottom";
  ctx.textAlign = "left";
  ctx.fillText(edgeTime(pts[0].t, range), 1, hgt);
  ctx.textAlign = "right";
  ctx.fillText(edgeTime(pts[n - 1].t, range), w - 1, hgt);

  if (hoverX === null) return;
  const i = nearestIndex(hoverX, w, n);
  const px = x(i);
  const py = y(pts[i].c);
  ctx.strokeStyle = "rgba(255,255,255,.35)";
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(px, TOP);
  ctx.lineTo(px, hgt - BOTTOM);
  ctx.stroke();
  ctx.fillStyle = color;
  ctx.beginPath();
  ctx.arc(px, py, 3.5, 0, Math.PI * 2);
  ctx.fill();

  const text = fmtPrice(pts[i].c) + " · " + readoutTime(pts[i].t, range);
  ctx.font = READOUT_FONT;
  const boxW = ctx.measureText(text).width + 12;
  const left = Math.min(w - boxW, Math.max(0, px - boxW / 2));
  ctx.fillStyle = "rgba(44,44,46,.95)";
  ctx.beginPath();
  ctx.roundRect(left, 0, boxW, 18, 6);
  ctx.fill();
  ctx.fillStyle = "#fff";
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  ctx.fillText(text, left + 6, 9);
}
