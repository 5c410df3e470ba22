// main: the front end's entry, and start-up only. Its imports evaluate every
// module in order (the feature modules first, then the reactions that sit on
// top of them); then it subscribes the activity cards, the popups and the
// reactions to the host's events and the bus, starts the island, the panels
// and the services, applies the theme, sends the host switches, invokes
// app_ready last of all and greets. Exports nothing.
// Runs once, on the page's single script thread.

import { listen, send } from "./bridge.js";
import { bus } from "./store.js";
import "./util.js";
import { initIsland } from "./island.js";
import { initActivity } from "./activity.js";
import "./icons.js";
import "./services/timers.js";
import { initIdle } from "./idle.js";
import "./panels/media.js";
import { initPopups } from "./popup.js";
import "./panels/apps.js";
import "./appcolors.js";
import "./panels/notifs.js";
import "./panels/shelf.js";
import "./panels/timer.js";
import "./panels/todo.js";
import "./panels/notes.js";
import "./panels/clip.js";
import "./panels/calc.js";
import { startReminders } from "./services/reminders.js";
import "./panels/reminders.js";
import "./panels/stocks.js";
import { startStats } from "./services/stats.js";
import "./panels/stats.js";
import "./panels/system.js";
import "./panels/live.js";
import "./panels/misc.js";
import { startUpdates } from "./services/updates.js";
import "./panels/settings.js";
import { initPanels } from "./panels/index.js";
import { startWeather } from "./services/weather.js";
import { startLive } from "./services/live.js";

import { applyTheme, noteDefaultFonts } from "./theme.js";
import "./step-clock.js";
import { sendAppHotkeys, sendAlwaysOnTop, sendClipImages, onSwitchSetting } from "./host-switches.js";
import { openMenu, closeMenu, onHoverForMenu, wireMenu } from "./menu.js";
import { greetOnce, showGreeting } from "./greeting.js";
import {
  onTray, onHotkey, onPanelClosed, onKey, onPress, onDblAction, onScrollVolume, onSetIdleWidget,
} from "./shortcuts.js";
import { onMedia, onMediaArt } from "./reactions/media.js";
import { onVolume, onBrightness, onCapslock } from "./reactions/osd.js";
import { onEnv, onSys } from "./reactions/system.js";
import { onBt } from "./reactions/bluetooth.js";
import { onDownloads, onDownloadDone } from "./reactions/downloads.js";
import { onNotifStatus, onNotif, onUnread } from "./reactions/notifications.js";
import { onTimerDone } from "./reactions/timers.js";
import { onReminderDue } from "./reactions/reminders.js";
import { onLive } from "./reactions/live.js";
import { onUpdateState, onUpdateAvailable, onUpdateFailed, onUpdated, onUpdateSetting } from "./reactions/updates.js";
import { onOpenFailed } from "./opening.js";

// Host event -> its reaction, in the order they are subscribed.
const HOST_EVENTS = [
  ["media", onMedia], ["media-art", onMediaArt], ["volume", onVolume], ["brightness", onBrightness],
  ["capslock", onCapslock], ["env", onEnv], ["sys", onSys], ["bt", onBt], ["downloads", onDownloads],
  ["download-done", onDownloadDone], ["notif-status", onNotifStatus], ["notif", onNotif],
  ["hotkey", onHotkey], ["tray", onTray], ["hover", onHoverForMenu], ["open-failed", onOpenFailed],
];

// Bus event -> its reaction.
const BUS_EVENTS = [
  ["dbl-action", onDblAction], ["scroll-volume", onScrollVolume], ["set-idle-widget", onSetIdleWidget],
  ["greet-preview", () => showGreeting(true)], ["context-menu", openMenu], ["outside-press", closeMenu],
  ["unread", onUnread], ["timer-done", onTimerDone], ["reminder-due", onReminderDue], ["live", onLive],
  ["update", onUpdateState], ["update-available", onUpdateAvailable], ["update-failed", onUpdateFailed],
  ["updated", onUpdated], ["settings", onSwitchSetting], ["settings", onUpdateSetting],
  ["collapsed", onPanelClosed],
];

function start() {
  // First, as they were when these two subscribed on import: their "collapsed" listeners run before the rest.
  initActivity();
  initPopups();
  bus.on("settings", applyTheme);
  noteDefaultFonts();

  for (const [name, react] of HOST_EVENTS) listen(name, react);
  for (const [name, react] of BUS_EVENTS) bus.on(name, react);
  wireMenu();
  document.addEventListener("keydown", onKey);
  document.addEventListener("pointerdown", onPress, true);

  initIsland();
  initIdle();
  initPanels();
  startWeather();
  startLive();
  startReminders();
  startStats();
  startUpdates().catch((e) => console.error("updates", e));

  applyTheme();
  sendAppHotkeys();
  sendAlwaysOnTop();
  bus.on("feature", sendClipImages);
  sendClipImages();

  // Last of all: the host's replay of its cached events must find every subscription in place.
  send("app_ready");

  greetOnce();
}

start();
