// main: the front end's entry. Evaluates every module through its imports, turns the host's events
// into runtime state (mirrored on the bus under the same names) and activity cards, reacts to the
// tray and the global hotkeys, owns the pill's right-click menu, applies the theme and font, keeps
// the host switches (app hotkeys, always on top, clipboard images) in step with the settings,
// invokes app_ready last of all and greets once per start of the program. Exports nothing.
//
// Host events heard: media, media-art, volume, brightness, capslock, env, sys, bt, downloads,
// download-done, notif-status, notif, hotkey, tray, hover.
// Bus heard: settings, feature, dbl-action, scroll-volume, set-idle-widget, greet-preview,
// context-menu, outside-press, unread, timer-done, reminder-due, live, update, update-available,
// update-failed, updated. Bus emitted: the state events above, art, notifications, unread,
// settings-focus.
// Everything runs on the page's single script thread, one handler at a time.
//
// Outside text (titles, artists, app and device names, file names) only ever reaches a card's
// text fields; the markup fields carry our own markup, with text slots filled in as text.

import { invoke, listen } from './bridge.js';
import { bus, settings, state, save, setSetting, featureOn, ACCENTS, GRADIENTS, FONTS } from './store.js';
import { $, h, esc, clamp, dominantColors, fmtBytes, fmtCountdown, friendlyApps } from './util.js';
import { initIsland, island, expand, collapse, openSticky, setHidden, setPaused, reportHit } from './island.js';
import { showActivity, chime, dismissActivity, currentActivity } from './activity.js';
import { icon, batteryIcon } from './icons.js';
import { pomo, pomoToggle, phaseLen } from './services/timers.js';
import { initIdle } from './idle.js';
import './panels/media.js';
import './ui.js';
import { launchIndex } from './panels/apps.js';
import { appColor, appIcon, isImageUrl, rememberIcon } from './appcolors.js';
import './panels/notifs.js';
import { addPaths } from './panels/shelf.js';
import './panels/timer.js';
import './panels/todo.js';
import './panels/notes.js';
import './panels/clip.js';
import './panels/calc.js';
import { startReminders, snooze, repeatLabel } from './services/reminders.js';
import './panels/reminders.js';
import './panels/stocks.js';
import { startStats } from './services/stats.js';
import './panels/stats.js';
import { meetingApp, meetingAction } from './panels/system.js';
import './panels/live.js';
import './panels/misc.js';
import { startUpdates, checkForUpdates, installUpdate, dismissUpdate, openLink, canSelfUpdate, update } from './services/updates.js';
import './panels/settings.js';
import { initPanels, setTabDot } from './panels/index.js';
import { startWeather } from './services/weather.js';
import { startLive } from './services/live.js';

const STRENGTH = { subtle: '24%', medium: '38%', vivid: '54%' };
const GREET_DELAY_MS = 450;
const TRACK_SETTLE_MS = 500;
const ADMIN_DELAY_MS = 1500;
const MENU_LEAVE_MS = 350;
const MEETING_QUIET_MS = 90000;
const NOTIF_KEEP = 40;

const root = () => document.getElementById('island');
const playing = () => !!(state.media && state.media.has && state.media.playing);

// Commands from here are fire-and-forget: a failure shows nothing.
function send(cmd, args) {
  invoke(cmd, args).catch(() => {});
}

// ---- theme ------------------------------------------------------------------------------------

let defaultStacks = { font: '', text: '' };
let lastFontStack = null;

function gradientColors() {
  if (settings.gradientAdaptive && playing() && state.artColors) return state.artColors;
  return (GRADIENTS[settings.gradient] || GRADIENTS.midnight).colors;
}

// Characters that could close the custom property or the quoted family name are dropped.
function customFontStack(name, textStack) {
  const clean = String(name || '').replace(/[;{}<>"'\\]/g, '').trim();
  return clean ? '"' + clean + '", ' + textStack : null;
}

function applyFont() {
  const stack =
    settings.font === 'custom'
      ? customFontStack(settings.fontCustom, defaultStacks.text)
      : (FONTS[settings.font] && FONTS[settings.font].stack) || null;
  if (stack === lastFontStack) return;
  lastFontStack = stack;
  const rs = document.documentElement.style;
  rs.setProperty('--font', stack || defaultStacks.font);
  rs.setProperty('--font-text', stack || defaultStacks.text);
}

function applyTheme() {
  document.documentElement.style.setProperty('--accent', ACCENTS[settings.accent] || ACCENTS.blue);
  const el = root();
  el.classList.toggle('fx-glow', !!settings.glow);
  el.classList.toggle('fx-aurora', !!settings.aurora && playing() && !!state.artColors);
  el.classList.toggle('bg-gradient', settings.background === 'gradient');
  el.classList.toggle('bg-motion', !!settings.gradientMotion && !settings.reduceMotion);
  const [g1, g2] = gradientColors();
  el.style.setProperty('--g1', g1);
  el.style.setProperty('--g2', g2);
  el.style.setProperty('--ga', STRENGTH[settings.gradientStrength] || STRENGTH.medium);
  document.body.classList.toggle('reduce-motion', !!settings.reduceMotion);
  applyFont();
}

// ---- host switches ----------------------------------------------------------------------------

const sendAppHotkeys = () => send('set_app_hotkeys', { on: !!settings.appHotkeys });
const sendAlwaysOnTop = () => send('set_always_on_top', { on: settings.alwaysOnTop !== false });
const sendClipImages = () => send('clip_images', { on: featureOn('clip') && featureOn('clipImages') });

// ---- card helpers -----------------------------------------------------------------------------

function tinted(name, color) {
  return '<span class="tint" style="color:' + color + ';display:grid;place-items:center">' + icon(name) + '</span>';
}

// A background image only from a data URL of ours to read: nothing in it can leave url("...").
function coverBg(url) {
  return typeof url === 'string' && /^data:image\/[a-z0-9.+-]+;base64,[A-Za-z0-9+/=]+$/i.test(url)
    ? 'url("' + url + '") center/cover'
    : null;
}

// Text slots: the markup of a card may hold empty elements with data-slot; whenever the card is
// drawn they receive the texts of its `slots` record as text, never as markup.
function fillSlots() {
  const card = currentActivity();
  const el = $('#island .layer.activity .act');
  if (!card || !card.slots || !el) return;
  for (const slot of el.querySelectorAll('[data-slot]')) {
    slot.textContent = card.slots[slot.dataset.slot] ?? '';
  }
}

// ---- host event reactions ---------------------------------------------------------------------

const seen = { media: false, volume: false, brightness: false, env: false, sys: false, bt: false };
let lowWarned = 101;
let fsStreak = 0;
let lastMeeting = null;
const meetingShownAt = {};
let artSeq = 0;
let alarmRepeat = 0;
let reminderRepeat = 0;

// Stores and mirrors a state event; answers the previous value.
function keep(name, field, payload) {
  const prev = state[field];
  state[field] = payload;
  bus.emit(name, payload);
  return prev;
}

function onMedia(m) {
  const prev = keep('media', 'media', m || { has: false });
  applyTheme();
  const now = state.media;
  const changed = seen.media && settings.trackChange && now.has && now.playing && prev && prev.has && now.key !== prev.key;
  seen.media = true;
  if (!changed) return;
  const key = now.key;
  setTimeout(() => {
    if (state.media.key === key) showTrack(state.media);
  }, TRACK_SETTLE_MS);
}

function showTrack(m) {
  const bg = coverBg(state.art);
  showActivity({
    key: 'track',
    title: m.title,
    sub: m.artist,
    right: '<div class="eq"><i></i><i></i><i></i><i></i></div>',
    w: 400, duration: 3500,
    icon: bg ? '' : icon('music'),
    iconBg: bg,
  });
}

async function onMediaArt(p) {
  const seq = ++artSeq;
  const url = (p && p.url) || null;
  state.art = url;
  const colors = url ? await dominantColors(url) : null;
  if (seq !== artSeq) return; // a newer picture arrived while this one was read
  state.artColors = colors;
  const el = root();
  el.style.setProperty('--art', colors ? colors[0] : '#ffffff');
  el.style.setProperty('--art2', colors ? colors[1] : '#8e8e93');
  bus.emit('art');
  applyTheme();
}

function onVolume(v) {
  const prev = keep('volume', 'volume', v);
  const first = !seen.volume;
  seen.volume = true;
  if (first || !v) return;
  if (settings.osdVolume && (Math.abs((v.level || 0) - (prev.level || 0)) > 0.004 || !!v.muted !== !!prev.muted)) {
    const level = v.level || 0;
    showActivity({
      key: 'osd-volume',
      title: v.muted ? 'Muted' : 'Volume',
      right: v.muted ? '0' : String(Math.round(level * 100)),
      small: true, w: 340, h: 48, duration: 1500, priority: 2,
      icon: icon(v.muted || level < 0.01 ? 'vol0' : level < 0.5 ? 'vol1' : 'vol2'),
      bar: v.muted ? 0 : level,
    });
  }
  if (v.has_mic && !!v.mic_muted !== !!prev.mic_muted) {
    showActivity({
      key: 'osd-mic',
      title: v.mic_muted ? 'Microphone muted' : 'Microphone on',
      small: true, w: 320, h: 48, duration: 1600, priority: 3,
      icon: v.mic_muted ? tinted('micOff', 'var(--red)') : tinted('mic', 'var(--green)'),
    });
  }
}

function onBrightness(b) {
  const prev = keep('brightness', 'brightness', b);
  const first = !seen.brightness;
  seen.brightness = true;
  if (first || !b || !settings.osdBrightness || !b.supported || b.value === prev.value) return;
  showActivity({
    key: 'osd-bright',
    title: 'Brightness',
    right: String(Number(b.value)),
    small: true, w: 340, h: 48, duration: 1500, priority: 2,
    icon: icon('sun'),
    bar: b.value / 100,
  });
}

function onCapslock(on) {
  if (!settings.osdCaps) return;
  const color = on ? 'var(--green)' : 'var(--text-3)';
  showActivity({
    key: 'osd-caps',
    title: on ? 'Caps Lock on' : 'Caps Lock off',
    right: '<span style="color:' + color + '">' + (on ? 'ON' : 'OFF') + '</span>',
    small: true, w: 300, h: 44, duration: 1200,
    icon: tinted('capslock', color),
  });
}

function onEnv(e) {
  keep('env', 'env', e);
  const first = !seen.env;
  seen.env = true;
  if (!first || !e || !e.admin) return;
  setTimeout(() => {
    showActivity({
      key: 'admin',
      title: 'Running as administrator',
      sub: 'Windows blocks file drag & drop from Explorer',
      w: 420, duration: 6000, priority: 3,
      icon: tinted('warn', 'var(--orange)'),
      iconBg: 'rgba(255,159,10,.16)',
    });
  }, ADMIN_DELAY_MS);
}

function onSys(raw) {
  const s = { ...(raw || {}), mic: friendlyApps(raw && raw.mic), cam: friendlyApps(raw && raw.cam) };
  const prev = keep('sys', 'sys', s);
  const first = !seen.sys;
  seen.sys = true;
  if (!first) batteryRules(s.battery, prev.battery || {});
  fullscreenRule(s);
  if (!first) meetingRules(s, prev);
  lastMeeting = meetingApp();
}

function batteryRules(b, pb) {
  if (!b || !b.has) return;
  const pct = Math.round(b.percent);
  if (b.plugged && !pb.plugged) {
    if (settings.chargeAnim) {
      showActivity({
        key: 'charge',
        title: 'Charging',
        sub: b.percent >= 100 ? 'Battery full' : 'Power adapter connected',
        right: '<span class="act-row">' + tinted('bolt', 'var(--green)') + pct + '%</span>',
        small: false, w: 360, h: 56, duration: 3200, priority: 3, nudge: 'bump',
        icon: '<div class="charge-anim" style="--lvl:' + clamp(pct, 0, 100) + '%"><i></i></div>',
        iconBg: 'transparent',
      });
    }
  } else if (!b.plugged && pb.plugged) {
    // Same key as the charging card, which it may update in place: every field of that card is
    // given again here, so none of its text or look stays behind.
    showActivity({
      key: 'charge',
      title: 'Charger disconnected',
      sub: null,
      right: pct + '%',
      small: true, w: 340, h: 48, duration: 2200, priority: 1, nudge: null,
      icon: batteryIcon(pct, false, 26),
      iconBg: null,
    });
  }
  if (!b.charging && b.percent <= 20) {
    const level = b.percent <= 10 ? 10 : 20;
    if (level < lowWarned) {
      lowWarned = level;
      showActivity({
        key: 'low-batt',
        title: 'Low battery',
        sub: 'Plug in your charger',
        right: '<span style="color:var(--red)">' + pct + '%</span>',
        duration: 5000, priority: 4, nudge: 'wiggle',
        icon: '<span style="color:var(--red)">' + batteryIcon(pct, false, 28) + '</span>',
      });
    }
  }
  if (b.charging || b.percent > 25) lowWarned = 101;
}

function fullscreenRule(s) {
  fsStreak = s.fullscreen ? fsStreak + 1 : 0;
  const cur = currentActivity();
  setHidden(!!settings.hideFullscreen && fsStreak >= 2 && !(cur && cur.sticky));
}

function meetingRules(s, prev) {
  if (!settings.meetingMode) return;
  const app = meetingApp();
  const now = Date.now();
  if (app) {
    const shownAt = meetingShownAt[app];
    if (app !== lastMeeting && (shownAt === undefined || now - shownAt >= MEETING_QUIET_MS)) {
      meetingShownAt[app] = now;
      showMeeting(app);
    }
  } else if (s.cam.length > ((prev && prev.cam) || []).length) {
    showActivity({
      key: 'cam',
      title: 'Camera in use',
      sub: s.cam.join(', '),
      small: true, w: 360, h: 48, duration: 2600, priority: 3,
      icon: tinted('cam', 'var(--red)'),
    });
  }
}

function showMeeting(app) {
  const end =
    app === 'Discord'
      ? ''
      : '<button class="icon-btn sm end" data-act="end" title="End call" style="background:var(--red)">' + icon('phoneDown') + '</button>';
  showActivity({
    key: 'meeting',
    title: app + ' is using your mic',
    sub: 'Quick call controls',
    right: '<span class="act-row"><button class="btn" data-act="mute">Mute</button>' + end + '</span>',
    w: 460, duration: 6000, priority: 3,
    icon: tinted('mic', 'var(--red)'),
    iconBg: 'rgba(255,69,58,.16)',
    onClick: (act) => {
      if (act) meetingAction(app, act);
    },
  });
}

const deviceName = (d) => (typeof d === 'string' ? d : (d && d.name) || '');

function onBt(b) {
  const prev = keep('bt', 'bt', b);
  const first = !seen.bt;
  seen.bt = true;
  if (first || !settings.btNotify) return;
  const before = new Set(((prev && prev.devices) || []).map(deviceName));
  for (const name of ((b && b.devices) || []).map(deviceName)) {
    if (!name || before.has(name)) continue;
    showActivity({
      key: 'bt-' + name,
      title: 'Connected',
      sub: name,
      small: true, w: 340, h: 48, duration: 2600,
      icon: tinted('bt', 'var(--blue)'),
    });
  }
}

function onDownloadDone(d) {
  if (!settings.downloadActivity || !d) return;
  const path = d.path;
  showActivity({
    key: 'dl-done',
    title: 'Download complete',
    sub: d.name,
    right:
      '<span class="act-row"><button class="btn" data-act="open">Open</button>' +
      '<button class="icon-btn sm" data-act="shelf" title="Add to Shelf">' + icon('tray') + '</button></span>',
    w: 440, duration: 6000, priority: 2,
    icon: tinted('download', 'var(--green)'),
    // Only the Open button opens the file: a stray click on a file fresh from the internet must
    // not run it.
    onClick: (act) => {
      if (act === 'shelf') addPaths([path]);
      else if (act === 'open') send('open_path', { path });
    },
  });
}

function onNotif(payload) {
  const { icon: logoUrl, ...n } = payload || {};
  const app = typeof n.app === 'string' ? n.app : '';
  let logo = '';
  if (isImageUrl(logoUrl)) {
    Promise.resolve(rememberIcon(app, logoUrl)).catch(() => {});
    logo = logoUrl;
  } else {
    logo = appIcon(app);
  }
  state.notifications = [{ ...n, at: Date.now() }, ...state.notifications].slice(0, NOTIF_KEEP);
  save('notifications', state.notifications);
  bus.emit('notifications');
  state.unread += 1;
  bus.emit('unread');
  setTabDot('notifs', true);
  if (!settings.notifShow) return;
  const hasLogo = isImageUrl(logo);
  showActivity({
    key: 'notif-' + n.id,
    title: n.title,
    sub: settings.notifPreview ? n.body || app : 'New message from ' + app,
    right: '<span class="faint notif-app ellipsis" data-slot="app"></span>',
    w: 420, duration: 5000, priority: 2, nudge: 'wiggle', cls: hasLogo ? 'has-logo' : '',
    icon: hasLogo
      ? '<img class="app-logo" alt="" src="' + logo + '">'
      : '<div class="letter" data-slot="letter" style="background:' + esc(appColor(app)) + '"></div>',
    slots: { app, letter: app ? Array.from(app)[0].toUpperCase() : '?' },
    onClick: () => expand('notifs'),
  });
}

// ---- service reactions ------------------------------------------------------------------------

function stopAlarmRepeat() {
  clearInterval(alarmRepeat);
  alarmRepeat = 0;
}

function stopReminderRepeat() {
  clearInterval(reminderRepeat);
  reminderRepeat = 0;
}

function onTimerDone(t) {
  if (!t) return;
  if (t.kind === 'pomo') {
    chime(2);
    const toBreak = t.was === 'focus';
    const done = pomo.done || 0;
    showActivity({
      key: 'pomo',
      title: toBreak ? 'Time for a break' : 'Back to focus!',
      sub: toBreak
        ? done + ' session' + (done === 1 ? '' : 's') + ' done · ' + Math.round(phaseLen(t.next) / 60000) + ' min break'
        : settings.focusMin + ' min focus session started',
      w: 400, duration: 6000, force: true, priority: 5, nudge: 'bump',
      icon: toBreak ? '☕' : '🎯',
      iconBg: toBreak ? 'rgba(48,209,88,.2)' : 'rgba(255,69,58,.2)',
    });
    return;
  }
  setHidden(false);
  chime(3);
  stopAlarmRepeat();
  let left = 10;
  alarmRepeat = setInterval(() => {
    const cur = currentActivity();
    if (!cur || !cur.sticky || left-- <= 0) return stopAlarmRepeat();
    chime(2);
  }, 3200);
  showActivity({
    key: 'alarm',
    title: 'Timer done ⏰',
    sub: fmtCountdown(t.total) + ' is up · click to dismiss',
    w: 400, sticky: true, force: true, priority: 10, nudge: 'wiggle',
    icon: icon('timer'),
    iconBg: 'var(--orange)',
    onClick: stopAlarmRepeat,
  });
}

function onReminderDue(r) {
  if (!r) return;
  const key = 'rem-' + r.id;
  setHidden(false);
  chime(3);
  stopReminderRepeat();
  let left = 6;
  reminderRepeat = setInterval(() => {
    const cur = currentActivity();
    if (!cur || cur.key !== key || left-- <= 0) return stopReminderRepeat();
    chime(2);
  }, 4000);
  const repeating = r.repeat && r.repeat !== 'none';
  showActivity({
    key,
    title: r.title,
    sub: r.late ? 'Missed reminder' : repeating ? repeatLabel(r) : 'Reminder',
    right:
      '<span class="act-row"><button class="btn" data-act="snooze" title="Remind me again in 10 minutes">Snooze</button>' +
      '<button class="btn primary" data-act="done">Done</button></span>',
    w: 460, sticky: true, force: true, priority: 9, nudge: 'wiggle',
    icon: icon('alarm'),
    iconBg: 'var(--accent)',
    onClick: (act) => {
      stopReminderRepeat();
      if (act === 'snooze') snooze(r.id, 10);
    },
  });
}

function onLive(c) {
  if (!c || !c.changed) return;
  showActivity({
    key: 'live-' + c.name,
    title: c.name,
    sub: c.text,
    w: 420, duration: 4500, priority: 2, nudge: 'bump',
    icon: c.icon ? esc(c.icon) : '●',
    iconBg: 'var(--fill-1)',
  });
}

function openUpdatesGroup() {
  expand('settings');
  bus.emit('settings-focus', 'updates');
}

function startUpdateCheck() {
  openSticky('settings');
  bus.emit('settings-focus', 'updates');
  Promise.resolve()
    .then(() => checkForUpdates({ manual: true }))
    .catch((e) => console.error('update check', e));
}

const releasePage = () => openLink(update.latest && update.latest.page);

function onUpdateAvailable(offer) {
  if (!offer || offer.manual || !offer.latest) return;
  const latest = offer.latest;
  if (latest.version === settings.updateDismissed) return;
  const self = canSelfUpdate();
  showActivity({
    key: 'update',
    title: 'Update available · v' + latest.version,
    sub: (latest.notes && latest.notes[0]) || 'A new version of zarvel notch is ready',
    right:
      '<span class="act-row"><button class="btn" data-act="later">Later</button>' +
      (self
        ? '<button class="btn primary" data-act="update">Update</button>'
        : '<button class="btn primary" data-act="site">Download</button>') +
      '</span>',
    w: 480, duration: 15000, priority: 4, nudge: 'bump',
    icon: tinted('download', 'var(--accent)'),
    iconBg: 'color-mix(in srgb, var(--accent) 18%, transparent)',
    onClick: (act) => {
      if (act === 'update') installUpdate();
      else if (act === 'site') releasePage();
      else if (act === 'later') dismissUpdate();
      else openUpdatesGroup();
    },
  });
}

function onUpdateState(u) {
  if (!u) return;
  setTabDot('settings', u.status === 'available' && !!u.latest && u.latest.version !== settings.updateDismissed);
  if (u.status !== 'installing' || !u.progress) return;
  const p = u.progress;
  const downloading = p.stage === 'download';
  const known = downloading && p.total > 0;
  let title = 'Installing update…';
  let sub = 'zarvel notch restarts by itself in a moment';
  if (p.stage === 'verify') {
    title = 'Checking the download…';
    sub = 'Making sure the file is genuine';
  } else if (downloading) {
    title = 'Downloading v' + ((u.latest && u.latest.version) || '');
    sub = p.total > 0 ? fmtBytes(p.done) + ' of ' + fmtBytes(p.total) : fmtBytes(p.done);
  }
  showActivity({
    key: 'update-progress',
    title,
    sub,
    right: known ? Math.round((p.done / p.total) * 100) + '%' : null,
    w: 440, duration: 180000, priority: 8, dismissOnClick: false, cls: known ? '' : 'busy',
    bar: known ? Math.min(1, p.done / p.total) : 0.34,
    icon: icon(p.stage === 'install' ? 'refresh' : 'download'),
    iconBg: 'var(--accent)',
  });
}

function onUpdateFailed(text) {
  const msg = String(text ?? '');
  const self = canSelfUpdate();
  // Same key as the progress card, so it replaces it; every field the progress card set is given
  // here again (no bar, a click dismisses).
  showActivity({
    key: 'update-progress',
    title: 'Update failed',
    sub: msg.charAt(0).toUpperCase() + msg.slice(1),
    right:
      '<span class="act-row"><button class="btn' + (self ? '' : ' primary') +
      '" data-act="site" title="Download it from the website">Website</button>' +
      (self ? '<button class="btn primary" data-act="retry">Retry</button>' : '') +
      '</span>',
    cls: 'wrap2', w: 480, h: 64, duration: 10000, priority: 8, dismissOnClick: true, bar: null,
    icon: tinted('warn', 'var(--red)'),
    iconBg: 'rgba(255,69,58,.16)',
    onClick: (act) => {
      if (act === 'retry') installUpdate();
      else if (act === 'site') releasePage();
      else openUpdatesGroup();
    },
  });
}

function onUpdated(n) {
  if (!n) return;
  showActivity({
    key: 'updated',
    title: 'Updated to v' + n.to,
    sub: (n.notes && n.notes[0]) || "You're on the latest version of zarvel notch",
    w: 440, duration: 6000, priority: 5, nudge: 'bump',
    icon: tinted('check', 'var(--green)'),
    iconBg: 'rgba(48,209,88,.16)',
    onClick: openUpdatesGroup,
  });
}

// ---- tray, hotkeys, pill actions --------------------------------------------------------------

function onTray(item) {
  if (item === 'pause') {
    setPaused(!state.paused);
    return;
  }
  if (state.paused) setPaused(false);
  if (item === 'updates') startUpdateCheck();
  else if (item === 'settings') openSticky('settings');
  else openSticky();
}

function onHotkey(key) {
  const m = /^app-(\d)$/.exec(String(key));
  if (m) {
    launchIndex(Number(m[1]));
    return;
  }
  if (state.paused) setPaused(false);
  if (island.mode === 'expanded') {
    collapse(true);
    return;
  }
  const cur = currentActivity();
  if (cur && cur.sticky) dismissActivity();
  openSticky();
}

function onDblAction(action) {
  if (action === 'playpause') send('media_cmd', { action: 'play_pause' });
  else if (action === 'apps' || action === 'notes' || action === 'shelf') expand(action);
  else if (action === 'pomodoro') {
    pomoToggle();
    showActivity({
      key: 'pomo-toggle',
      title: pomo.running ? 'Pomodoro running' : 'Pomodoro paused',
      small: true, w: 300, h: 44, duration: 1400,
      icon: pomo.running ? '▶︎' : '⏸',
    });
  }
}

function onScrollVolume(step) {
  const level = clamp(((state.volume && state.volume.level) || 0) + step, 0, 1);
  send('volume_set', { level });
}

// ---- right-click menu -------------------------------------------------------------------------

const CTX_ITEMS = [
  { label: 'Open panel', icon: 'open', run: () => openSticky() },
  { label: 'Quick Launch', icon: 'grid', run: () => openSticky('apps'), feature: 'apps' },
  { label: 'Quick note', icon: 'note', run: () => openSticky('notes'), feature: 'notes' },
  { label: 'Shelf', icon: 'tray', run: () => openSticky('shelf'), feature: 'shelf' },
  { label: 'Calculator', icon: 'calc', run: () => openSticky('calc'), feature: 'calc' },
  { label: 'Reminders', icon: 'alarm', run: () => openSticky('reminders'), feature: 'reminders' },
  { label: 'Features (Misc)', icon: 'sliders', run: () => openSticky('misc') },
  { label: 'Settings', icon: 'gear', run: () => openSticky('settings') },
  { label: 'Check for updates', icon: 'refresh', run: startUpdateCheck },
  null,
  { label: 'Pause notch (resume from tray)', icon: 'pauseCircle', run: () => setPaused(true) },
  { label: 'Reload view', icon: 'refresh', run: () => location.reload() },
  { label: 'Quit', icon: 'power', run: () => send('quit_app') },
];

let menuOpen = false;
let menuLeaveTimer = 0;
const menuEl = () => document.getElementById('ctx');

function openMenu() {
  const ctx = menuEl();
  const rows = CTX_ITEMS.filter((it) => !it || !it.feature || featureOn(it.feature)).map((it) => {
    if (!it) return h('hr');
    const row = h('button', { html: icon(it.icon) }, [h('span', { text: it.label })]);
    row.addEventListener('click', () => {
      closeMenu();
      it.run();
    });
    return row;
  });
  ctx.replaceChildren(...rows);
  const r = $('#island .body').getBoundingClientRect();
  ctx.style.left = Math.round(r.left + r.width / 2 - 110) + 'px';
  ctx.style.top = Math.round(r.bottom + 8) + 'px';
  ctx.classList.add('on');
  // A second right click while it is open only moves it; the hold on the island stays one.
  if (!menuOpen) island.lock += 1;
  menuOpen = true;
  reportHit(undefined, true);
}

function closeMenu() {
  clearTimeout(menuLeaveTimer);
  menuLeaveTimer = 0;
  if (!menuOpen) return;
  menuOpen = false;
  menuEl().classList.remove('on');
  island.lock = Math.max(0, island.lock - 1);
  reportHit();
}

function onHoverForMenu(v) {
  if (v || !menuOpen) return;
  clearTimeout(menuLeaveTimer);
  menuLeaveTimer = setTimeout(() => {
    menuLeaveTimer = 0;
    if (!island.hovering) closeMenu();
  }, MENU_LEAVE_MS);
}

// ---- greeting ---------------------------------------------------------------------------------

function greetingText(date, userName) {
  const hr = date.getHours();
  const part = hr >= 5 && hr < 12 ? 'Good morning' : hr >= 12 && hr < 17 ? 'Good afternoon' : hr >= 17 && hr < 22 ? 'Good evening' : 'Good night';
  const name = String(userName || '').trim();
  return name ? part + ', ' + name : part;
}

function showGreeting(force) {
  const now = new Date();
  const title = greetingText(now, settings.userName);
  showActivity({
    key: 'greet',
    title,
    sub: now.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric' }),
    cls: 'greet', w: Math.min(520, Math.max(360, 150 + 8.5 * title.length)), h: 64, duration: 3600,
    priority: 6, nudge: settings.reduceMotion ? undefined : 'bump', force: !!force,
    icon: '<div class="eyes greet-eyes"><i></i><i></i></div>',
    iconBg: 'transparent',
  });
}

function greetOnce() {
  if (!featureOn('greeting')) return;
  try {
    if (sessionStorage.getItem('zarvel.greeted')) return;
    sessionStorage.setItem('zarvel.greeted', '1');
  } catch {
    return; // without session storage every reload would greet again
  }
  setTimeout(() => showGreeting(false), GREET_DELAY_MS);
}

// ---- start-up ---------------------------------------------------------------------------------

function start() {
  bus.on('settings', applyTheme);
  const cs = getComputedStyle(document.documentElement);
  defaultStacks = { font: cs.getPropertyValue('--font').trim(), text: cs.getPropertyValue('--font-text').trim() };

  listen('media', onMedia);
  listen('media-art', onMediaArt);
  listen('volume', onVolume);
  listen('brightness', onBrightness);
  listen('capslock', onCapslock);
  listen('env', onEnv);
  listen('sys', onSys);
  listen('bt', onBt);
  listen('downloads', (d) => keep('downloads', 'downloads', d));
  listen('download-done', onDownloadDone);
  listen('notif-status', (s) => keep('notif-status', 'notifStatus', s));
  listen('notif', onNotif);
  listen('hotkey', onHotkey);
  listen('tray', onTray);
  listen('hover', onHoverForMenu);

  bus.on('dbl-action', onDblAction);
  bus.on('scroll-volume', onScrollVolume);
  bus.on('set-idle-widget', (id) => setSetting('idleWidget', id));
  bus.on('greet-preview', () => showGreeting(true));
  bus.on('context-menu', openMenu);
  bus.on('outside-press', closeMenu);
  bus.on('unread', () => setTabDot('notifs', state.unread > 0));
  bus.on('timer-done', onTimerDone);
  bus.on('reminder-due', onReminderDue);
  bus.on('live', onLive);
  bus.on('update', onUpdateState);
  bus.on('update-available', onUpdateAvailable);
  bus.on('update-failed', onUpdateFailed);
  bus.on('updated', onUpdated);
  bus.on('settings', ({ key } = {}) => {
    if (key === 'appHotkeys') sendAppHotkeys();
    if (key === 'alwaysOnTop') sendAlwaysOnTop();
    if (key === 'updateDismissed') setTabDot('settings', false);
  });
  // The menu grows in from a smaller scale, so the rectangle measured when it opens is short of
  // its final size; measure again once it has settled, or its lower rows would let clicks through.
  menuEl().addEventListener('transitionend', (e) => {
    if (menuOpen && e.target === menuEl() && e.propertyName === 'transform') reportHit(undefined, true);
  });
  document.addEventListener(
    'mousedown',
    (e) => {
      if (menuOpen && !menuEl().contains(e.target)) closeMenu();
    },
    true,
  );
  new MutationObserver(fillSlots).observe($('#island .layer.activity .act'), { childList: true });

  initIsland();
  initIdle();
  initPanels();
  startWeather();
  startLive();
  startReminders();
  startStats();
  startUpdates().catch((e) => console.error('updates', e));

  applyTheme();
  sendAppHotkeys();
  sendAlwaysOnTop();
  bus.on('feature', sendClipImages);
  sendClipImages();

  // Last of all: the host's replay of its cached events must find every subscription in place.
  send('app_ready');

  greetOnce();
}

start();
