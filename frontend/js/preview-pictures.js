// preview-pictures: the drawings the preview hands out in place of real
// images (album art, app logos, a screenshot), drawn on a canvas as data URLs.
// Used by the preview only; no state beyond a cache of drawn logos.

function canvas(w, h) {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return [c, c.getContext("2d")];
}

export function mockArt() {
  const [c, g] = canvas(300, 300);
  const sky = g.createLinearGradient(0, 0, 0, 300);
  sky.addColorStop(0, "#ff9a8b");
  sky.addColorStop(0.45, "#ff6a88");
  sky.addColorStop(1, "#5b2a86");
  g.fillStyle = sky;
  g.fillRect(0, 0, 300, 300);
  const sun = g.createRadialGradient(150, 165, 10, 150, 165, 70);
  sun.addColorStop(0, "rgba(255,244,214,1)");
  sun.addColorStop(0.6, "rgba(255,200,150,0.9)");
  sun.addColorStop(1, "rgba(255,160,140,0)");
  g.fillStyle = sun;
  g.beginPath();
  g.arc(150, 165, 70, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "rgba(91,42,134,0.35)";
  for (let i = 0; i < 5; i++) g.fillRect(80, 150 + i * 9, 140, 2 + i * 0.6);
  const ridge = (color, base, amp, phase) => {
    g.fillStyle = color;
    g.beginPath();
    g.moveTo(0, 300);
    for (let x = 0; x <= 300; x += 10) g.lineTo(x, base - amp * Math.sin(x / 40 + phase) - (x % 60) / 6);
    g.lineTo(300, 300);
    g.closePath();
    g.fill();
  };
  ridge("#3a1d63", 215, 18, 0.4);
  ridge("#22103d", 250, 14, 2.1);
  return c.toDataURL("image/jpeg", 0.9);
}

const LOGO_KINDS = [
  ["whatsapp", "#25d366", "bubble"],
  ["telegram", "#229ed9", "plane"],
  ["gmail", "#ea4335", "envelope"],
  ["outlook", "#0078d4", "envelope"],
  ["mail", "#0a84ff", "envelope"],
  ["discord", "#5865f2", "pad"],
  ["slack", "#611f69", "hash"],
  ["teams", "#5b5fc7", "hash"],
];
const MOCK_LOGOS = new Map(); // lower-cased app name -> PNG data URL

function darker(hex) {
  const n = parseInt(hex.slice(1), 16);
  const ch = (shift) => Math.round(((n >> shift) & 255) * 0.78);
  return `rgb(${ch(16)}, ${ch(8)}, ${ch(0)})`;
}

export function mockLogo(app) {
  const key = String(app ?? "").toLowerCase();
  if (MOCK_LOGOS.has(key)) return MOCK_LOGOS.get(key);
  const [, color, glyph] = LOGO_KINDS.find(([k]) => key.includes(k)) || ["", "#8e8e93", "bell"];
  const [c, g] = canvas(64, 64);
  const fill = g.createLinearGradient(0, 2, 0, 62);
  fill.addColorStop(0, color);
  fill.addColorStop(1, darker(color));
  g.fillStyle = fill;
  g.beginPath();
  g.roundRect(2, 2, 60, 60, 16);
  g.fill();
  g.fillStyle = "#fff";
  g.strokeStyle = "#fff";
  g.lineWidth = 4;
  g.lineCap = "round";
  g.lineJoin = "round";
  drawGlyph(g, glyph);
  const url = c.toDataURL("image/png");
  MOCK_LOGOS.set(key, url);
  return url;
}

function drawGlyph(g, glyph) {
  g.beginPath();
  switch (glyph) {
    case "bubble":
      g.arc(32, 31, 15, 0, Math.PI * 2);
      g.moveTo(21, 42);
      g.lineTo(17, 49);
      g.lineTo(26, 45);
      g.fill();
      break;
    case "plane":
      g.moveTo(15, 31);
      g.lineTo(49, 18);
      g.lineTo(42, 47);
      g.lineTo(32, 38);
      g.closePath();
      g.fill();
      break;
    case "envelope":
      g.rect(16, 21, 32, 22);
      g.moveTo(16, 22);
      g.lineTo(32, 34);
      g.lineTo(48, 22);
      g.stroke();
      break;
    case "pad":
      g.roundRect(14, 22, 36, 20, 9);
      g.fill();
      g.fillStyle = "#5865f2";
      g.beginPath();
      g.arc(25, 32, 3.5, 0, Math.PI * 2);
      g.arc(39, 32, 3.5, 0, Math.PI * 2);
      g.fill();
      break;
    case "hash":
      g.moveTo(27, 17);
      g.lineTo(24, 47);
      g.moveTo(40, 17);
      g.lineTo(37, 47);
      g.moveTo(18, 27);
      g.lineTo(47, 27);
      g.moveTo(17, 38);
      g.lineTo(46, 38);
      g.stroke();
      break;
    default: // bell
      g.moveTo(20, 41);
      g.quadraticCurveTo(22, 36, 22, 29);
      g.quadraticCurveTo(22, 18, 32, 18);
      g.quadraticCurveTo(42, 18, 42, 29);
      g.quadraticCurveTo(42, 36, 44, 41);
      g.closePath();
      g.fill();
      g.beginPath();
      g.arc(32, 45, 4, 0, Math.PI * 2);
      g.fill();
  }
}

export function mockShot() {
  const [c, g] = canvas(480, 270);
  const fill = g.createLinearGradient(0, 0, 480, 270);
  fill.addColorStop(0, "#5e5ce6");
  fill.addColorStop(1, "#ff375f");
  g.fillStyle = fill;
  g.fillRect(0, 0, 480, 270);
  g.fillStyle = "#fff";
  g.font = "bold 36px sans-serif";
  g.textAlign = "center";
  g.textBaseline = "middle";
  g.fillText("Screenshot", 240, 135);
  return c.toDataURL("image/png");
}
