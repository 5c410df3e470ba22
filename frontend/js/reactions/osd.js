// reactions/osd: the on-screen displays for volume, microphone mute,
// brightness and Caps Lock. "volume" and "brightness" become state (mirrored
// on the bus); their cards come from the second payload on, since the first is
// the host's replay. Caps Lock has no state: every payload shows its card.

import { settings } from "../store.js";
import { showActivity } from "../activity.js";
import { icon } from "../icons.js";
import { tinted, colored } from "../cards.js";
import { keep, replayGate } from "./host-state.js";

const volumeReplayed = replayGate();
const brightnessReplayed = replayGate();

export function onVolume(v) {
  const prev = keep("volume", "volume", v);
  if (volumeReplayed() || !v) return;
  if (settings.osdVolume && (Math.abs((v.level || 0) - (prev.level || 0)) > 0.004 || !!v.muted !== !!prev.muted)) {
    const level = v.level || 0;
    showActivity({
      key: "osd-volume",
      title: v.muted ? "Muted" : "Volume",
      right: v.muted ? "0" : String(Math.round(level * 100)),
      small: true, w: 340, h: 48, duration: 1500, priority: 2,
      icon: icon(v.muted || level < 0.01 ? "vol0" : level < 0.5 ? "vol1" : "vol2"),
      bar: v.muted ? 0 : level,
    });
  }
  if (v.has_mic && !!v.mic_muted !== !!prev.mic_muted) {
    showActivity({
      key: "osd-mic",
      title: v.mic_muted ? "Microphone muted" : "Microphone on",
      small: true, w: 320, h: 48, duration: 1600, priority: 3,
      icon: v.mic_muted ? tinted("micOff", "var(--red)") : tinted("mic", "var(--green)"),
    });
  }
}

export function onBrightness(b) {
  const prev = keep("brightness", "brightness", b);
  if (brightnessReplayed() || !b || !settings.osdBrightness || !b.supported || b.value === prev.value) return;
  showActivity({
    key: "osd-bright",
    title: "Brightness",
    right: String(Number(b.value)),
    small: true, w: 340, h: 48, duration: 1500, priority: 2,
    icon: icon("sun"),
    bar: b.value / 100,
  });
}

export function onCapslock(on) {
  if (!settings.osdCaps) return;
  const color = on ? "var(--green)" : "var(--text-3)";
  showActivity({
    key: "osd-caps",
    title: on ? "Caps Lock on" : "Caps Lock off",
    right: colored(color, on ? "ON" : "OFF"),
    small: true, w: 300, h: 44, duration: 1200,
    icon: tinted("capslock", color),
  });
}
