// shortcuts: what the tray menu, the global hotkeys, Esc and the pill's own
// gestures (double click, wheel, the idle widget's wheel) do. Hears the host's
// "tray" and "hotkey" and the bus's "dbl-action", "scroll-volume",
// "set-idle-widget" and "collapsed" (wired at start-up). The panel opened from
// the keyboard takes the keyboard focus (host command keyboard_focus) and
// gives it back when it closes; so does a press into a text field that left
// the window without the keys (over a full-screen window the island is out of
// the window manager's hands, and no click gives it them).

import { send } from "./bridge.js";
import { state, setSetting } from "./store.js";
import { clamp } from "./util.js";
import { island, expand, collapse, openSticky, setPaused } from "./island.js";
import { dismissActivity, currentActivity } from "./activity.js";
import { launchIndex } from "./panels/apps.js";
import { pomoToggle } from "./services/timers.js";
import { startUpdateCheck } from "./reactions/updates.js";
import { showPomoToggle } from "./reactions/timers.js";

export function onTray(item) {
  if (item === "pause") {
    setPaused(!state.paused);
    return;
  }
  if (state.paused) setPaused(false);
  if (item === "updates") startUpdateCheck();
  else if (item === "settings") openSticky("settings");
  else openSticky();
}

let keysTaken = false;

export function onHotkey(key) {
  const m = /^app-(\d)$/.exec(String(key));
  if (m) {
    launchIndex(Number(m[1]));
    return;
  }
  if (state.paused) setPaused(false);
  if (island.mode === "expanded") {
    collapse(true);
    return;
  }
  const cur = currentActivity();
  if (cur && cur.sticky) dismissActivity();
  openSticky();
  keysTaken = true;
  send("keyboard_focus", { take: true });
}

// Input types that take typed text.
const TEXT_INPUTS = new Set(["text", "search", "number", "email", "url", "tel", "password"]);

function takesText(el) {
  if (!el || el.nodeType !== 1) return false;
  if (el.isContentEditable || el.tagName === "TEXTAREA") return true;
  return el.tagName === "INPUT" && TEXT_INPUTS.has(el.type);
}

export function onPress(e) {
  if (keysTaken || document.hasFocus() || !takesText(e.target)) return;
  keysTaken = true;
  send("keyboard_focus", { take: true });
}

export function onPanelClosed() {
  if (!keysTaken) return;
  keysTaken = false;
  send("keyboard_focus", { take: false });
}

// Esc closes the panel; an open menu takes it first (popup.js marks the key as used).
export function onKey(e) {
  if (e.key === "Escape" && !e.defaultPrevented && island.mode === "expanded") collapse(true);
}

export function onDblAction(action) {
  if (action === "playpause") send("media_cmd", { action: "play_pause" });
  else if (action === "apps" || action === "notes" || action === "shelf") expand(action);
  else if (action === "pomodoro") {
    pomoToggle();
    showPomoToggle();
  }
}

export function onScrollVolume(step) {
  const level = clamp(((state.volume && state.volume.level) || 0) + step, 0, 1);
  send("volume_set", { level });
}

export function onSetIdleWidget(id) {
  setSetting("idleWidget", id);
}
