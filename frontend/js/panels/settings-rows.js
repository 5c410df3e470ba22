// settings-rows: the declarative list of the Settings panel's groups and rows
// (`GROUPS`). Each row names its setting key, its control type and what it
// says; the panel builds the controls from it. The only behaviour here is in
// a row's `after`, `action` and `get` (run by the panel). No DOM.

import { bus, settings, setSetting, state, FONTS } from "../store.js";

const toggle = (key, label, desc) => ({ type: "toggle", key, label, desc });
const select = (key, label, options, desc) => ({ type: "select", key, label, options, desc });
const range = (key, label, min, max, step, unit, desc) => ({ type: "range", key, label, min, max, step, unit, desc });

const LIVE_EXAMPLE = '[{"name":"Score","url":"https://example.com/api.json","interval":30,"template":"{home} {score} {away}","icon":"⚽"}]';

export const GROUPS = [
  {
    title: "You",
    rows: [
      {
        type: "text", key: "userName", label: "Your name", wide: true, placeholder: "e.g. Zarvel",
        desc: "The startup greeting says “Good morning, <name>”",
        action: { icon: "sparkle", title: "Preview the greeting", run: () => bus.emit("greet-preview") },
      },
    ],
  },
  {
    title: "Appearance",
    rows: [
      select("style", "Style", { vurev: "Vurev (blends into bezel)", floating: "Floating island" }),
      select("idleSize", "Idle size", { s: "Small", m: "Medium", l: "Large" }),
      { type: "accent", key: "accent", label: "Accent color" },
      select("font", "Font", Object.fromEntries(Object.entries(FONTS).map(([id, f]) => [id, f.name])), "Used everywhere in the notch"),
      {
        type: "text", key: "fontCustom", label: "Custom font", live: true, placeholder: "e.g. Poppins",
        desc: "Any font installed on this computer — applied as you type",
        after: (value) => {
          if (value && settings.font !== "custom") setSetting("font", "custom");
        },
      },
      toggle("aurora", "Album aurora", "Edge glow follows the album art colors"),
      toggle("glow", "Breathing glow", "Soft pulsing light around the notch"),
      toggle("mascot", "Mascot eyes", "Little blinking eyes while idle"),
      toggle("statusDot", "Status dot", "Green = normal · orange = low battery · red = mic/camera in use"),
      toggle("nightMode", "Night mode", "Dim automatically during these hours"),
      { type: "time2", keys: ["nightFrom", "nightTo"], label: "Night hours" },
      toggle("clock24", "24-hour clock"),
      toggle("reduceMotion", "Reduce motion"),
    ],
  },
  {
    title: "Background",
    rows: [
      select("background", "Background", { gradient: "Gradient", black: "Solid black" }),
      { type: "gradient", key: "gradient", label: "Gradient", desc: "Glows from the bottom corners of the notch" },
      toggle("gradientAdaptive", "Match album art", "Use the cover colors while music is playing"),
      select("gradientStrength", "Intensity", { subtle: "Subtle", medium: "Medium", vivid: "Vivid" }),
      toggle("gradientMotion", "Animate gradient", "Slow, gentle drift"),
    ],
  },
  {
    title: "Idle",
    rows: [
      select(
        "idleWidget", "Widget",
        { blank: "Nothing (plain pill)", clock: "Clock", date: "Date", weather: "Weather", battery: "Battery" },
        "You can also scroll on the notch to switch",
      ),
      toggle("clockOnMinute", "Show clock only when the minute changes"),
      select("showBatteryWhen", "Compact battery", { low: "Below 20% / charging", always: "Always", never: "Never" }),
      toggle("workMode", "Work mode", "Show the name of the active app"),
      toggle("meetingMode", "Meeting mode", "Mic/camera icons + quick mute/end for Zoom, Teams, Discord"),
      toggle("downloadActivity", "Downloads / uploads", "Thin progress bar while downloading"),
    ],
  },
  {
    title: "Interaction",
    rows: [
      select("openOn", "Open full panel on", { hover: "Hover", click: "Click" }),
      range("hoverDelay", "Hover delay", 80, 1500, 20, " ms", "How long to rest on the notch before it opens"),
      range("hoverReach", "Hover reach", 0, 40, 2, " px", "How far outside the notch the cursor still counts as on it (clicks there still go to the app below)"),
      toggle("peek", "Peek", "Widen slightly when the cursor gets close"),
      range("peekDistance", "Peek distance", 0, 150, 5, " px", "How close the cursor must come before the notch reacts · 0 = only when touching it"),
      select("dblAction", "Double-click", {
        playpause: "Play / pause", apps: "Open Quick Launch", notes: "Open notes",
        pomodoro: "Start/pause Pomodoro", shelf: "Open Shelf", none: "Nothing",
      }),
      toggle("appHotkeys", "Quick Launch hotkeys", "Ctrl + Alt + 1…9 opens your first 9 shortcuts (may clash with AltGr keyboard layouts)"),
      select("scrollAction", "Scroll on notch", { widget: "Switch idle widget", volume: "Change volume" }),
      toggle("alwaysOnTop", "Always on top", "Keep the notch above every window, including the desktop's panels and docks"),
      select(
        "tuck", "Over maximized windows",
        { near: "Tuck away when the cursor comes near", always: "Stay tucked (open from the top edge)", off: "Do nothing" },
        "Lets you click browser tabs under the notch. Push the cursor to the very top edge to open it.",
      ),
      toggle("hideFullscreen", "Hide in fullscreen", "Games, videos, presentations (turn off to keep the notch visible there too)"),
      { type: "autostart", label: "Launch at startup", desc: "Starts quietly when you log in" },
    ],
  },
  {
    title: "Notifications & OSD",
    rows: [
      toggle("notifShow", "Incoming notifications", "WhatsApp, Telegram, email, and more"),
      toggle("notifPreview", "Show message preview"),
      {
        type: "info", label: "Notification access",
        get: () => (state.notifStatus?.available ? "Allowed ✓" : state.notifStatus?.reason || "Checking…"),
      },
      toggle("osdVolume", "Volume OSD"),
      toggle("osdBrightness", "Brightness OSD"),
      toggle("osdCaps", "Caps Lock"),
      toggle("trackChange", "Track changes"),
      toggle("chargeAnim", "Charging animation"),
      toggle("btNotify", "Bluetooth connected"),
    ],
  },
  {
    title: "Data",
    rows: [
      { type: "text", key: "city", label: "City (weather)", placeholder: "Jakarta" },
      select("units", "Temperature unit", { c: "°C", f: "°F" }),
      { type: "json", key: "liveWidgets", label: "Live widgets (JSON)", placeholder: LIVE_EXAMPLE },
    ],
  },
];
