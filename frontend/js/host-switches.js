// host-switches: keeps the host's three switches in step with the settings:
// the app hotkeys, always-on-top and clipboard images. Start-up sends each once
// and wires the changes: a switch is sent again only when its own input
// changes. Hears "settings" and "feature" through that wiring; emits nothing.

import { send } from "./bridge.js";
import { settings, featureOn } from "./store.js";

export const sendAppHotkeys = () => send("set_app_hotkeys", { on: !!settings.appHotkeys });
export const sendAlwaysOnTop = () => send("set_always_on_top", { on: settings.alwaysOnTop !== false });
export const sendClipImages = () => send("clip_images", { on: featureOn("clip") && featureOn("clipImages") });

export function onSwitchSetting({ key } = {}) {
  if (key === "appHotkeys") sendAppHotkeys();
  if (key === "alwaysOnTop") sendAlwaysOnTop();
}
