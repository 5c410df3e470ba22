// The notes' HTML rules, apart from the editor: `sanitize`, which keeps only our small set of
// formatting elements and harmless inline styles; the plain text of a note for its list line;
// whether a note holds anything; and the plain-text note of old versions as HTML. Everything is
// parsed into a detached document, where scripts never run and nothing is fetched.

const HTML_NS = "http://www.w3.org/1999/xhtml";

const ALLOWED = new Set([
  "B", "STRONG", "I", "EM", "U", "S", "STRIKE", "DEL", "H1", "H2", "H3", "H4", "P", "DIV", "BR",
  "UL", "OL", "LI", "SPAN", "MARK", "FONT", "BLOCKQUOTE",
]);
const DROPPED = new Set(["SCRIPT", "STYLE", "IFRAME", "OBJECT", "EMBED", "IMG", "SVG", "VIDEO", "AUDIO", "LINK", "META"]);
const KEPT_STYLES = new Set(["background-color", "color", "font-weight", "font-style", "text-decoration", "text-decoration-line"]);
const BLOCKS = new Set(["P", "DIV", "H1", "H2", "H3", "H4", "LI", "UL", "OL", "BLOCKQUOTE"]);

const parse = (html) => new DOMParser().parseFromString(String(html ?? ""), "text/html").body;

function cleanStyle(text) {
  return String(text)
    .split(";")
    .map((decl) => decl.trim())
    .filter((decl) => {
      const colon = decl.indexOf(":");
      if (colon < 0) return false;
      const prop = decl.slice(0, colon).trim().toLowerCase();
      const value = decl.slice(colon + 1).toLowerCase();
      return KEPT_STYLES.has(prop) && !value.includes("url(") && !value.includes("expression");
    })
    .join("; ");
}

function cleanChildren(parent) {
  for (const node of [...parent.childNodes]) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    const name = node.localName.toUpperCase();
    // An allowed name counts only for an HTML element: a same-named MathML element would change
    // meaning when the cleaned text is parsed again as HTML.
    if (ALLOWED.has(name) && node.namespaceURI === HTML_NS) {
      for (const attr of [...node.attributes]) {
        if (attr.name !== "style") node.removeAttribute(attr.name);
      }
      if (node.hasAttribute("style")) {
        const style = cleanStyle(node.getAttribute("style"));
        if (style) node.setAttribute("style", style);
        else node.removeAttribute("style");
      }
      cleanChildren(node);
    } else if (DROPPED.has(name)) {
      node.remove();
    } else {
      cleanChildren(node);
      node.replaceWith(...node.childNodes);
    }
  }
}

/** A note's HTML with only the allowed elements and styles left; nothing in it can run or load. */
export function sanitize(html) {
  const body = parse(html);
  cleanChildren(body);
  return body.innerHTML;
}

/**
 * The text of a node as the reader sees its words: a blank around every block and after every
 * line break, as the rendered text has a line there. It reads no layout, so a note that is not on
 * screen counts the same words it would on screen ("a<div>b</div>" is two words, not "ab").
 */
export function wordText(root) {
  const out = [];
  const walk = (node) => {
    for (const child of node.childNodes) {
      if (child.nodeType === Node.TEXT_NODE) out.push(child.data);
      else if (child.nodeType === Node.ELEMENT_NODE) {
        const name = child.localName.toUpperCase();
        const block = BLOCKS.has(name);
        if (block) out.push(" ");
        walk(child);
        if (name === "BR" || block) out.push(" ");
      }
    }
  };
  walk(root);
  return out.join("");
}

/** The visible text of a note, its blocks and line breaks as blanks, blank runs collapsed. */
export function plainText(html) {
  return wordText(parse(sanitize(html))).replace(/\s+/g, " ").trim();
}

/** Whether a note holds nothing but line breaks, empty blocks, blanks and non-breaking spaces. */
export function isBlank(html) {
  let rest = String(html ?? "").replace(/<br\s*\/?>/gi, "").replace(/&nbsp;|\u00a0|\s/gi, "");
  for (let before = ""; before !== rest; ) {
    before = rest;
    rest = rest.replace(/<([a-z][a-z0-9]*)\b[^>]*><\/\1>/gi, "");
  }
  return rest === "";
}

/** The single plain-text note of old versions as HTML. */
export function legacyHtml(text) {
  return String(text ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/\r?\n/g, "<br>");
}
