// apps-targets: what a text typed into the Quick Launch picker stands for (a
// web address, a path, a program on PATH, an app's link) and the shortcut
// name made from a target. Pure; no DOM, no bus.

// A program file is not a web site: "notepad.exe" has no top-level domain "exe".
const PROGRAM_EXT = /\.(exe|bat|cmd|lnk|msi|url|desktop|appimage|sh)$/i;
const DOMAIN = /^(?:[a-z0-9-]+\.)+[a-z]{2,}(?:\/.*)?$/i;
const WEB = /^(?:https?:\/\/|www\.)/i;
// Links that run script or show the program's own pages: never a shortcut.
const UNSAFE_SCHEMES = /^(?:javascript|vbscript|data|blob|about):/i;
// Any other link the desktop hands to the app that claims its scheme ("steam://rungameid/570",
// "obsidian://open?vault=x", "mailto:"); two characters at least, so "C:" is none.
const SCHEME = /^[a-z][a-z0-9+.-]+:/i;
// An absolute path, or one in the home folder.
const PATH = /^(?:\/|~\/|~$)/;
// A program name looked up on PATH ("gimp").
const COMMAND = /^[a-z0-9_][a-z0-9._+-]*$/i;

/** Whether the text is a domain, optionally with a path ("example.com/x"). */
export function looksLikeDomain(text) {
  const t = String(text ?? "").trim();
  if (!DOMAIN.test(t)) return false;
  const host = t.split("/")[0];
  return !PROGRAM_EXT.test(host);
}

/** The target a typed text stands for, or null when it looks like none. Web addresses come back
 * with their scheme ("www.x.com" and "x.com" as https). */
export function typedTarget(text) {
  const q = String(text ?? "").trim();
  if (!q) return null;
  if (/^https?:\/\//i.test(q)) return q;
  if (/^www\./i.test(q) || looksLikeDomain(q)) return "https://" + q;
  if (UNSAFE_SCHEMES.test(q)) return null;
  if (PATH.test(q) || SCHEME.test(q) || COMMAND.test(q)) return q;
  return null;
}

/** Whether a typed target names something the host must find first: a path (the file or folder
 * is there) or a program (it is on PATH). Links are the desktop's to open. */
export const needsLookup = (target) => PATH.test(String(target ?? "")) || COMMAND.test(String(target ?? ""));

const upperFirst = (s) => (s ? s.charAt(0).toUpperCase() + s.slice(1) : s);

/** The name of a new shortcut: a web site's host, an app link's scheme, else the last path
 * segment without its extension. */
export function nameFromTarget(target) {
  const t = String(target ?? "").trim();
  if (WEB.test(t)) {
    const host = t.replace(/^https?:\/\//i, "").replace(/^www\./i, "").split(/[/?#]/)[0];
    return upperFirst(host);
  }
  if (!PATH.test(t) && SCHEME.test(t)) return upperFirst(t.slice(0, t.indexOf(":")));
  const parts = t.split(/[\\/]/).filter(Boolean);
  const last = parts.length ? parts[parts.length - 1] : t;
  return upperFirst(last.replace(/\.(exe|lnk|url|bat|cmd|desktop|appimage|sh)$/i, ""));
}

export const isWebTarget = (target) => WEB.test(String(target ?? ""));
