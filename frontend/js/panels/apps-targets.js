// apps-targets: what a text typed into the Quick Launch picker stands for (a
// web address, a path, a shell or app URI, a program) and the shortcut name
// made from a target. Pure; no DOM, no bus.

// A program typed with its extension is a program: "notepad.exe" is not a web site.
const PROGRAM_EXT = /\.(exe|bat|cmd|lnk|msi|url|desktop|appimage)$/i;
const DOMAIN = /^(?:[a-z0-9-]+\.)+[a-z]{2,}(?:\/.*)?$/i;
const WEB = /^(?:https?:\/\/|www\.)/i;
// Schemes a browser would take as a web address of its own kind; only http and https open.
const WEB_ONLY_SCHEMES = /^(?:[a-z][a-z0-9+.-]*:\/\/|javascript:|vbscript:|data:|blob:|about:)/i;
const OTHER = [
  /^[a-z]:\\/i, // drive letter
  /^\\\\/, // network share
  /^shell:/i,
  /^ms-[a-z-]+:/i,
  /^%[a-z_][a-z0-9_]*%/i,
  /^[a-z][a-z0-9+.-]{2,}:/i, // an app's own scheme
];

/** Whether the text is a domain, optionally with a path ("example.com/x"). */
export function looksLikeDomain(text) {
  const t = String(text ?? "").trim();
  if (!DOMAIN.test(t)) return false;
  const host = t.split("/")[0];
  return !PROGRAM_EXT.test(host);
}

/** The target a typed text stands for, or null when it looks like none. Web addresses come back
 * with their scheme ("www.x.com" and "x.com" as https); only http and https web addresses count. */
export function typedTarget(text) {
  const q = String(text ?? "").trim();
  if (!q) return null;
  if (/^https?:\/\//i.test(q)) return q;
  if (/^www\./i.test(q) || looksLikeDomain(q)) return "https://" + q;
  if (WEB_ONLY_SCHEMES.test(q)) return null;
  if (PROGRAM_EXT.test(q) && !/[\\/:]/.test(q)) return q;
  return OTHER.some((re) => re.test(q)) ? q : null;
}

const upperFirst = (s) => (s ? s.charAt(0).toUpperCase() + s.slice(1) : s);

/** The name of a new shortcut: a web site's host, else the last path segment without its extension. */
export function nameFromTarget(target) {
  const t = String(target ?? "").trim();
  if (WEB.test(t)) {
    const host = t.replace(/^https?:\/\//i, "").replace(/^www\./i, "").split(/[/?#]/)[0];
    return upperFirst(host);
  }
  const parts = t.split(/[\\/]/).filter(Boolean);
  const last = parts.length ? parts[parts.length - 1] : t;
  return upperFirst(last.replace(/\.(exe|lnk|url|bat|cmd)$/i, ""));
}

export const isWebTarget = (target) => WEB.test(String(target ?? ""));
