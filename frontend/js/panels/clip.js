// The "Clipboard history" panel: texts and images copied while the program runs, newest first,
// searchable and filtered by kind; a click copies an entry back, an image can be viewed large and
// saved as PNG. Nothing is stored: the history starts empty with each page. Hears the host's "clip"
// and "clip-image" (from the first enable on); sends clip_set, clip_set_image, clip_save_image and
// clip_forget. Shows the "Screenshot copied", saved-image and error cards. Clipboard text is outside
// text whatever it holds and only ever goes in as text.

import { invoke, send, listen } from "../bridge.js";
import { featureOn } from "../store.js";
import { h, fmtTime } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { expand } from "../island.js";
import { showActivity } from "../activity.js";
import { tinted, row, button, iconButton, pictureOf, failureCard } from "../cards.js";
import { openOutside } from "../opening.js";
import { addPaths } from "./shelf.js";
import { withText, withImage, withImageAgain, matches, oneLine, saveName, baseName } from "./clip-history.js";

const COPIED_MS = 1200;
const WEBP_QUALITY = 0.82;
const KINDS = [["all", "All"], ["text", "Text"], ["image", "Images"]];


// Thumbnails are re-encoded once, when their entry is made; a web view that cannot write WebP keeps
// the received picture.
function toWebp(url) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        canvas.getContext("2d").drawImage(img, 0, 0);
        const out = canvas.toDataURL("image/webp", WEBP_QUALITY);
        resolve(out.startsWith("data:image/webp") ? out : url);
      } catch {
        resolve(url);
      }
    };
    img.onerror = () => resolve(url);
    img.src = url;
  });
}

const sizeText = (e) => e.w + " × " + e.h;

export default {
  id: "clip",
  title: "Clipboard history",
  icon: "clip",

  clips: [],
  kind: "all",
  preview: null,
  listening: false,

  mount(root) {
    this.search = h("input.input.grow", { type: "search", placeholder: "Search clipboard history…", oninput: () => this.render() });
    this.segButtons = KINDS.map(([kind, label]) =>
      h("button", { "data-kind": kind, class: kind === this.kind ? "on" : null, onclick: () => this.setKind(kind) }, label),
    );
    this.clearBtn = h("button.btn.clip-clear", { html: icon("trash"), onclick: () => this.clearAll() }, " Clear");
    this.listEl = h("div.list.clip-list");
    this.main = h("div.clip-main", null, [
      h("div.row", null, [this.search, h("div.seg", null, this.segButtons), this.clearBtn]),
      this.listEl,
    ]);

    this.pvInfo = h("span.muted.pv-info");
    this.pvImg = h("div.pv-img");
    this.pvCopy = h("button.btn", { onclick: () => this.copyFromPreview() });
    this.paintPvCopy(false);
    this.previewEl = h("div.clip-preview", null, [
      h("div.row", null, [
        h("button.icon-btn.sm", { title: "Back", html: icon("back"), onclick: () => this.closePreview() }),
        this.pvInfo,
        h("div.grow"),
        this.pvCopy,
        h("button.btn", { html: icon("save"), onclick: () => this.preview && this.saveImage(this.preview) }, " Save"),
        h("button.icon-btn.sm.danger", {
          title: "Delete",
          html: icon("trash"),
          onclick: () => {
            if (this.preview) this.remove(this.preview);
            this.closePreview();
          },
        }),
      ]),
      this.pvImg,
    ]);
    this.wrap = h("div.clip-wrap", null, [this.main, this.previewEl]);
    root.append(this.wrap);
    this.render();
  },

  enable() {
    if (this.listening) return;
    this.listening = true;
    listen("clip", (text) => {
      if (featureOn("clip") && typeof text === "string") this.addText(text);
    });
    listen("clip-image", (p) => {
      if (featureOn("clip") && featureOn("clipImages")) this.addImage(p);
    });
  },

  disable() {
    if (!this.clips.length) return;
    this.clips = [];
    send("clip_forget", { id: null });
    this.render();
  },

  hide() {
    this.closePreview();
  },

  setKind(kind) {
    this.kind = kind;
    for (const b of this.segButtons) b.classList.toggle("on", b.dataset.kind === kind);
    this.render();
  },

  addText(text) {
    this.clips = withText(this.clips, text, Date.now());
    this.render();
  },

  async addImage(p) {
    if (!p || typeof p !== "object") return;
    const again = withImageAgain(this.clips, p.id, Date.now());
    if (again) {
      this.clips = again;
      this.render();
      return;
    }
    if (!p.thumb) return;
    const thumb = await toWebp(p.thumb);
    const entry = { type: "image", id: p.id, thumb, w: p.w, h: p.h, at: Date.now(), fresh: true };
    this.clips = withImage(this.clips, entry);
    this.render();
    if (featureOn("shotActivity")) this.shotCard(entry);
  },

  shotCard(entry) {
    showActivity({
      key: "clip-shot",
      icon: pictureOf(entry.thumb, "img.act-cover") || "",
      title: "Screenshot copied",
      sub: sizeText(entry) + " · saved in Clipboard",
      right: row(button("View", "view"), iconButton("save", "save", { title: "Save as PNG" })),
      w: 420, duration: 4000, priority: 2,
      onClick: (act) => {
        if (act === "save") {
          this.saveImage(entry);
          return;
        }
        expand("clip");
        this.openPreview(entry);
      },
    });
  },

  remove(entry) {
    this.clips = this.clips.filter((c) => c !== entry);
    if (entry.type === "image") send("clip_forget", { id: entry.id });
    this.render();
  },

  clearAll() {
    this.clips = [];
    send("clip_forget", { id: null });
    this.render();
  },

  async copy(entry, timeTag) {
    try {
      if (entry.type === "image") await invoke("clip_set_image", { id: entry.id });
      else await invoke("clip_set", { text: entry.text });
    } catch (e) {
      showActivity(failureCard("clip-err", "Couldn't copy", e));
      return false;
    }
    if (timeTag) {
      timeTag.replaceChildren(h("span", { style: { color: "var(--green)" } }, "Copied ✓"));
      setTimeout(() => {
        timeTag.textContent = fmtTime(entry.at);
      }, COPIED_MS);
    }
    return true;
  },

  async saveImage(entry) {
    let path;
    try {
      path = await invoke("clip_save_image", { id: entry.id, name: saveName(entry.at) });
    } catch (e) {
      showActivity(failureCard("clip-err", "Couldn't save image", e, { w: 400, duration: 2800, force: true }));
      return;
    }
    if (!path) return;
    showActivity({
      key: "clip-saved",
      icon: tinted("save", "var(--green)"),
      title: "Image saved",
      sub: baseName(path),
      right: row(button("Open", "open"), iconButton("tray", "shelf", { title: "Add to Shelf" })),
      w: 440, duration: 5000, force: true, priority: 2,
      onClick: (act) => {
        if (act === "shelf") addPaths([path]);
        else if (act === "open") openOutside("open_path", { path }, baseName(path));
        else openOutside("reveal_path", { path }, "the folder of " + baseName(path));
      },
    });
  },

  openPreview(entry) {
    if (!this.wrap) return;
    this.preview = entry;
    const picture = pictureOf(entry.thumb);
    this.pvImg.replaceChildren(...(picture ? [picture] : []));
    this.pvInfo.textContent = sizeText(entry) + " · " + fmtTime(entry.at);
    this.paintPvCopy(false);
    this.wrap.classList.add("previewing");
  },

  closePreview() {
    this.preview = null;
    this.wrap?.classList.remove("previewing");
  },

  paintPvCopy(copied) {
    this.pvCopy.innerHTML = icon(copied ? "check" : "copy");
    this.pvCopy.append(copied ? " Copied" : " Copy");
  },

  async copyFromPreview() {
    const entry = this.preview;
    if (!entry || !(await this.copy(entry))) return;
    this.paintPvCopy(true);
    setTimeout(() => this.paintPvCopy(false), COPIED_MS);
  },

  render() {
    if (!this.listEl) return;
    const query = this.search.value;
    const shown = this.clips.filter((c) => matches(c, this.kind, query));
    this.clearBtn.hidden = this.clips.length === 0;
    this.listEl.replaceChildren();
    if (!shown.length) {
      const filtered = query !== "" || this.kind !== "all";
      this.listEl.append(
        emptyState("clip", filtered ? "No matches" : "Nothing copied yet", "Text you copy (Ctrl+C) and screenshots copied to the clipboard show up here."),
      );
      return;
    }
    for (const entry of shown) this.listEl.append(this.rowOf(entry));
    for (const entry of shown) entry.fresh = false;
  },

  rowOf(entry) {
    const timeTag = h("span.time-tag", { text: fmtTime(entry.at) });
    const del = h("button.icon-btn.sm", {
      title: "Delete",
      html: icon("x"),
      onclick: (e) => {
        e.stopPropagation();
        this.remove(entry);
      },
    });
    const rowEl = h(entry.fresh ? "div.item.clip-row" : "div.item.clip-row.seen", {
      title: "Click to copy",
      onclick: () => this.copy(entry, timeTag),
    });
    if (entry.type === "image") {
      rowEl.classList.add("clip-img-row");
      const picture = pictureOf(entry.thumb);
      rowEl.append(
        h("div.clip-thumb", {
          title: "Click to view",
          onclick: (e) => {
            e.stopPropagation();
            this.openPreview(entry);
          },
        }, picture),
        h("div.grow", null, [h("div.clip-img-word", { text: "Image" }), h("div.clip-img-size", { text: sizeText(entry) })]),
        timeTag,
        h("div.act-btns", null, [
          h("button.icon-btn.sm", {
            title: "Save as PNG (Pictures/zarvel notch)",
            html: icon("save"),
            onclick: (e) => {
              e.stopPropagation();
              this.saveImage(entry);
            },
          }),
          del,
        ]),
      );
    } else {
      rowEl.append(h("div.clip-text.grow.ellipsis", { text: oneLine(entry.text) }), timeTag, h("div.act-btns", null, del));
    }
    return rowEl;
  },
};
