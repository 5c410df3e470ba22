// shortcuts: what the tray menu, the global hotkeys and the pill's own
// gestures (double click, wheel, the idle widget's wheel) do. Hears the host's
// "tray" and "hotkey" and the bus's "dbl-action", "scroll-volume" and
// "set-idle-widget" (wired at start-up).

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
