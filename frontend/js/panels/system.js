// The "System" panel: the host's live readings as four gauges, the network rates with a one-minute
// sparkline, the foreground app, volume and brightness sliders, and the battery, Bluetooth,
// microphone, camera and notification-listener states with the meeting buttons. While shown it asks
// the host for the costly readings (sys_detail). Also exports the meeting helpers that the start-up
// reactions use. Hears "sys", "volume", "brightness" and "bt"; emits nothing. Device and app names
// are outside text and go in as text.

import { invoke, send } from "../bridge.js";
import { bus, state } from "../store.js";
import { h, fmtSpeed, throttle, paintSlider } from "../util.js";
import { icon, batteryIcon } from "../icons.js";
import { showActivity } from "../activity.js";
import { failureCard } from "../cards.js";
import { gauges, pushSample, sparkPoints } from "./system-gauges.js";
import { devicePixels, onZoomLanded } from "../page-zoom.js";

const GAUGES = [["cpu", "CPU"], ["ram", "RAM"], ["gpu", "GPU"], ["temp", "Temp"]];

/** "Zoom", "Teams" or "Discord" when one of them uses the microphone or camera, else null. */
export function meetingApp() {
  const sys = state.sys || {};
  const names = [...(sys.mic || []), ...(sys.cam || [])].join(" ").toLowerCase();
  if (names.includes("zoom")) return "Zoom";
  if (names.includes("teams")) return "Teams";
  if (names.includes("discord")) return "Discord";
  return null;
}

/** Sends a meeting shortcut ("mute" or "end") to the app's meeting window; a failure shows a card. */
export function meetingAction(app, action) {
  return invoke("meeting_action", { appName: app, action }).catch((e) => {
    showActivity(failureCard("meet-err", "Failed", e));
  });
}

const sendVolume = throttle((v) => send("volume_set", { level: v / 100 }), 60);
const sendBrightness = throttle((v) => send("brightness_set", { value: Number(v) }), 350);

function kv(label, valueEl, cls = "") {
  return h("div.kv" + cls, null, [h("span", { text: label }), valueEl]);
}

function inUse(list) {
  if (!Array.isArray(list) || !list.length) return ["Not in use"];
  return [h("span", { style: { color: "var(--red)" } }, "● "), list.join(", ")];
}

export default {
  id: "system",
  title: "System",
  icon: "cpu",

  rx: [],
  tx: [],
  meetingKey: null,

  mount(root) {
    this.gaugeEls = {};
    const grid = h("div.sys");
    for (const [key, label] of GAUGES) {
      const x = h("span.x");
      const v = h("div.v", { text: "–" });
      const bar = h("i", { style: { width: "0%" } });
      grid.append(h("div.gauge.g-" + key, null, [h("div.k", null, [h("span", { text: label }), x]), v, h("div.meter", null, bar)]));
      this.gaugeEls[key] = { x, v, bar };
    }

    this.rxEl = h("span", { style: { color: "var(--blue)" } });
    this.txEl = h("span", { style: { color: "var(--teal)" } });
    this.canvas = h("canvas.spark");
    this.sparkBox = null;
    this.appEl = h("span.ellipsis", { text: "–" });
    this.volume = h("input.slider.grow", { type: "range", min: 0, max: 100, value: 0 });
    this.volume.addEventListener("input", () => {
      paintSlider(this.volume);
      sendVolume(Number(this.volume.value));
    });
    this.bright = h("input.slider.grow", { type: "range", min: 0, max: 100, value: 0 });
    this.bright.addEventListener("input", () => {
      paintSlider(this.bright);
      sendBrightness(this.bright.value);
    });
    this.brightRow = h("div.row.sys-slider", null, [h("span", { html: icon("sun") }), this.bright]);

    this.battery = h("span", { text: "–" });
    this.btEl = h("span.ellipsis.sys-bt", { text: "–" });
    this.micEl = h("span", { text: "–" });
    this.camEl = h("span", { text: "–" });
    this.notifEl = h("span", { text: "–" });
    this.notifLine = kv("Notifications", this.notifEl, ".faint");
    this.meetingBox = h("div.sys-meeting");

    root.append(
      h("div.sys-scroll", null, [
        grid,
        h("div.sys-row", null, [
          h("div.card", null, [
            h("div.row", null, [
              h("span.muted", { text: "Network" }),
              h("div.grow"),
              h("span.sys-rates", null, ["↓ ", this.rxEl, "  ↑ ", this.txEl]),
            ]),
            this.canvas,
            kv("Active app", this.appEl),
            h("div.row.sys-slider", null, [h("span", { html: icon("vol2") }), this.volume]),
            this.brightRow,
          ]),
          h("div.card", null, [
            kv("Battery", this.battery),
            kv("Bluetooth", this.btEl),
            kv("Microphone", this.micEl),
            kv("Camera", this.camEl),
            this.notifLine,
            this.meetingBox,
          ]),
        ]),
      ]),
    );

    bus.on("sys", (s) => {
      pushSample(this.rx, s && s.net_rx);
      pushSample(this.tx, s && s.net_tx);
      if (this.visible) this.render();
    });
    // A new zoom or window scale: the sparkline's backing store is measured again.
    onZoomLanded(() => {
      this.sparkBox = null;
      if (this.visible) this.spark();
    });
    for (const name of ["volume", "brightness", "bt"]) {
      bus.on(name, () => {
        if (this.visible) this.render();
      });
    }
  },

  render() {
    if (!this.gaugeEls) return;
    const s = state.sys || {};
    const g = gauges(s);
    for (const [key] of GAUGES) {
      const el = this.gaugeEls[key];
      el.v.textContent = g[key].text;
      el.x.textContent = g[key].extra;
      el.bar.style.width = g[key].width + "%";
      el.bar.style.setProperty("--c", g[key].color);
    }

    this.rxEl.textContent = fmtSpeed(s.net_rx || 0);
    this.txEl.textContent = fmtSpeed(s.net_tx || 0);
    this.appEl.textContent = s.app || "–";
    this.spark();

    const vol = state.volume || {};
    if (document.activeElement !== this.volume) {
      this.volume.value = Math.round((vol.muted ? 0 : Number(vol.level) || 0) * 100);
      paintSlider(this.volume);
    }
    const br = state.brightness || {};
    this.brightRow.hidden = !br.supported;
    if (document.activeElement !== this.bright) {
      this.bright.value = Number(br.value) || 0;
      paintSlider(this.bright);
    }

    const bat = s.battery || {};
    if (bat.has) {
      const pct = Math.round(Number(bat.percent) || 0);
      let text = pct + "% ";
      if (bat.charging) text += "· charging";
      else if (bat.secs_left > 0) text += "· " + Math.round(bat.secs_left / 60) + " min";
      this.battery.replaceChildren(text + " ", h("span", { html: batteryIcon(pct, !!bat.charging, 22) }));
    } else {
      this.battery.textContent = "None";
    }

    const devices = (state.bt && state.bt.devices) || [];
    this.btEl.textContent = devices.length ? devices.join(", ") : "None";
    this.micEl.replaceChildren(...inUse(s.mic));
    this.camEl.replaceChildren(...inUse(s.cam));

    const ns = state.notifStatus || {};
    this.notifEl.textContent = ns.available ? "On" : ns.reason ? "Unavailable" : "–";
    this.notifLine.title = ns.reason || "";

    this.renderMeeting();
  },

  renderMeeting() {
    const app = meetingApp();
    const vol = state.volume || {};
    const key = app + "|" + vol.mic_muted + "|" + vol.has_mic;
    if (key === this.meetingKey) return;
    this.meetingKey = key;
    this.meetingBox.replaceChildren();
    if (!vol.has_mic && !app) return;
    const buttons = [];
    if (vol.has_mic) {
      buttons.push(
        h(vol.mic_muted ? "button.btn.primary" : "button.btn", {
          title: "Mute the system microphone (works in every app)",
          html: icon(vol.mic_muted ? "micOff" : "mic"),
          onclick: () => send("mic_mute"),
        }, vol.mic_muted ? " Mic muted" : " Mute mic"),
      );
    }
    if (app) {
      buttons.push(h("button.btn", { html: icon("mic"), onclick: () => meetingAction(app, "mute") }, " Mute in " + app));
      if (app !== "Discord") {
        buttons.push(h("button.btn.danger", { html: icon("phoneDown"), onclick: () => meetingAction(app, "end") }, " End call"));
      }
    }
    this.meetingBox.append(h("div.row.wrap", null, buttons));
  },

  // The canvas's backing store: its CSS box at the device's pixels. Measured when the panel is
  // shown and after a change of zoom, not at each sample: reading the box would lay the page out.
  sizeSpark() {
    const c = this.canvas;
    const box = { w: c.clientWidth, h: c.clientHeight, ratio: devicePixels() };
    c.width = Math.max(1, Math.round(box.w * box.ratio));
    c.height = Math.max(1, Math.round(box.h * box.ratio));
    this.sparkBox = box.w && box.h ? box : null;
    return box;
  },

  spark() {
    const c = this.canvas;
    const g = c.getContext("2d");
    if (!g) return;
    const { w, h: hgt, ratio } = this.sparkBox || this.sizeSpark();
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, hgt);
    const pts = sparkPoints(this.rx, this.tx, w, hgt, 2);
    g.lineWidth = 1.5;
    g.lineJoin = "round";
    for (const [line, color] of [[pts.rx, "#0a84ff"], [pts.tx, "#64d2ff"]]) {
      if (!line.length) continue;
      g.strokeStyle = color;
      g.beginPath();
      line.forEach(([x, y], i) => (i ? g.lineTo(x, y) : g.moveTo(x, y)));
      g.stroke();
    }
  },

  show() {
    this.sparkBox = null;
    send("sys_detail", { on: true });
    this.render();
  },

  hide() {
    send("sys_detail", { on: false });
  },
};
