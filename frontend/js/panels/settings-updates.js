// settings-updates: the Settings panel's "Updates", "About" and "About app"
// groups: the update service's state painted (status, release notes,
// progress, the check, update and site buttons), the running version,
// Quit and the community link. Built by the settings
// panel, which repaints them on the bus event "update" and on its
// tick. Release notes, versions and error texts are outside text: text nodes.

import { send } from "../bridge.js";
import { h, fmtBytes, LOCALE } from "../util.js";
import { icon, LOGO } from "../icons.js";
import {
  update, updateAvailable, canSelfUpdate, checkForUpdates, installUpdate, openLink,
} from "../services/updates.js";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** How long ago a check was, as the status line says it. */
export function checkAge(at, now = Date.now()) {
  const age = now - at;
  if (age < MINUTE) return "just now";
  if (age < HOUR) return Math.floor(age / MINUTE) + " min ago";
  if (age < DAY) return Math.floor(age / HOUR) + " h ago";
  return new Date(at).toLocaleDateString(LOCALE, { month: "short", day: "numeric" });
}

/** The status line and its tone for an update state. */
export function statusLine(u, has, now = Date.now()) {
  const version = u.latest ? u.latest.version : "";
  switch (true) {
    case u.status === "checking":
      return ["Checking for updates…", ""];
    case u.status === "installing":
      return ["Updating to v" + version + "…", ""];
    case u.status === "failed":
      return ["Update failed: " + u.error, "bad"];
    case has:
      return ["Version " + version + " is available", "new"];
    case u.status === "error":
      return ["Couldn't check: " + u.error, "warn"];
    case u.status === "current":
      return ["You're up to date · checked " + checkAge(u.checkedAt, now), "ok"];
    case u.checkedAt > 0:
      return ["Last checked " + checkAge(u.checkedAt, now), ""];
    default:
      return ["Not checked yet", ""];
  }
}

/** The progress block's title, text and filled share (null: unknown, the busy stripe). */
export function progressView(p) {
  const stage = p.stage === "install" || p.stage === "verify" ? p.stage : "download";
  const done = Number(p.done) || 0;
  const total = Number(p.total) || 0;
  const known = stage === "download" && total > 0;
  const title = { install: "Installing… zarvel notch restarts by itself", verify: "Checking the download…", download: "Downloading the update…" }[stage];
  let text = "Please keep the computer on";
  if (stage === "download") {
    text = known ? `${fmtBytes(done)} of ${fmtBytes(total)} · ${Math.round((done / total) * 100)}%` : fmtBytes(done);
  }
  return { title, text, share: known ? Math.min(1, done / total) : null };
}

const set = (label, desc, control) =>
  h("div.set", null, [h("div.set-label", null, [h("div", null, label), desc ? h("div.desc", null, desc) : null]), control]);

const button = (cls, title, onclick) => h("button.btn" + cls, { type: "button", title, onclick });

// The head row, notes, progress and the About groups; `rows` are the group's own setting rows.
export function buildUpdateGroups(group, rows) {
  const el = {};
  el.version = h("span.upd-version");
  el.status = h("div.upd-status.desc");
  el.check = button(".upd-check", null, () => checkForUpdates({ manual: true }));
  el.install = button(".primary.upd-install", null, () => installUpdate());
  el.site = button(".upd-site", "Download it from the website", () => openLink(update.latest && update.latest.page, "the website"));
  const head = h("div.set.upd-head", null, [
    h("div.set-label", null, [h("div", null, ["zarvel notch ", el.version]), el.status]),
    h("div.upd-actions", null, [el.site, el.check, el.install]),
  ]);
  el.notesTitle = h("div.upd-notes-title");
  el.notesList = h("ul.upd-notes");
  el.notes = h("div.set.upd-notes-row", null, [el.notesTitle, el.notesList]);
  el.progTitle = h("div");
  el.progText = h("div.desc");
  el.barFill = h("i");
  el.bar = h("div.upd-bar", null, el.barFill);
  el.progress = h("div.set.upd-progress", null, [h("div.set-label", null, [el.progTitle, el.progText]), el.bar]);
  const updates = group("Updates", [head, el.notes, el.progress, ...rows], "updates");

  el.aboutVersion = h("span.faint");
  const quit = h("button.btn.quit-btn", { type: "button", onclick: () => send("quit_app") }, [h("span", { html: icon("power") }), "Quit"]);
  const about = group("About", [
    h("div.set", null, [
      h("div.set-label", null, [
        h("div", null, [h("b", { text: "zarvel notch " }), el.aboutVersion]),
        h("div.desc", { text: "Shortcut: Ctrl + Alt + Space · Right-click the notch for a quick menu · Turn features on/off in the Misc tab" }),
      ]),
    ]),
    set("Quit the app", null, quit),
  ]);

  el.appVersion = h("span.faint");
  el.discordRow = set(
    "Join the zarvel notch Discord",
    "News, tips, help and feature requests",
    h("button.btn.discord-btn", { type: "button", onclick: () => openLink(update.links && update.links.discord, "Discord") }, [
      h("span", { html: icon("discord") }),
      "Join Discord",
    ]),
  );
  const aboutApp = group("About app", [
    h("div.set", null, [
      h("div.row", null, [
        h("span.about-logo", { html: LOGO }),
        h("div.set-label", null, [
          h("div", null, [h("b", { text: "zarvel notch " }), el.appVersion]),
          h("div.desc", { text: "A living island at the top of your screen: music, apps, notes and more." }),
        ]),
      ]),
    ]),
    el.discordRow,
  ]);
  aboutApp.classList.add("about-app");
  return { el, groups: [updates, about, aboutApp] };
}

function paintButton(btn, name, text) {
  btn.replaceChildren(h("span", { html: icon(name) }), text);
}

/** Paints the Updates group, the versions and the community row. */
export function paintUpdates(el, now = Date.now()) {
  const s = update.status;
  const m = update.latest;
  const has = updateAvailable();
  const busy = s === "checking" || s === "installing";
  const self = canSelfUpdate();

  paintButton(el.check, "refresh", s === "checking" ? "Checking…" : s === "error" ? "Try again" : "Check for updates");
  el.check.disabled = busy;
  el.check.hidden = (has && !busy) || s === "installing";

  paintButton(el.install, "download", s === "failed" ? "Retry" : "Update now");
  el.install.hidden = !(has && !busy && self);

  if (self) {
    el.site.className = "btn upd-site";
    paintButton(el.site, "globe", "Website");
  } else {
    el.site.className = "btn primary upd-site";
    paintButton(el.site, "download", "Download");
  }
  el.site.hidden = !(has && !busy && m && m.page && (s === "failed" || !self));

  const [line, tone] = statusLine(update, has, now);
  el.status.textContent = line;
  el.status.className = "upd-status desc" + (tone ? " " + tone : "");

  el.notes.classList.toggle("off", !(has && s !== "installing"));
  if (has && m) {
    let title = "What's new in " + m.version;
    if (m.size) title += " · " + fmtBytes(m.size);
    const date = Date.parse(m.date);
    if (m.date && !Number.isNaN(date)) {
      title += " · " + new Date(date).toLocaleDateString(LOCALE, { month: "short", day: "numeric", year: "numeric" });
    }
    el.notesTitle.textContent = title;
    const notes = Array.isArray(m.notes) && m.notes.length ? m.notes : ["Improvements and fixes"];
    el.notesList.replaceChildren(...notes.map((n) => h("li", null, String(n))));
  }

  const p = s === "installing" ? update.progress : null;
  el.progress.classList.toggle("off", !p);
  if (p) {
    const v = progressView(p);
    el.progTitle.textContent = v.title;
    el.progText.textContent = v.text;
    el.bar.classList.toggle("busy", v.share === null);
    el.barFill.style.width = v.share === null ? "" : v.share * 100 + "%";
  }

  el.version.textContent = "v" + update.current;
  el.aboutVersion.textContent = update.current;
  el.appVersion.textContent = "v" + update.current;
  el.discordRow.classList.toggle("off", !(update.links && update.links.discord));
}
