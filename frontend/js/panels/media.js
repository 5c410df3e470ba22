// The "Music" panel: what plays on the computer (artwork or synced lyrics,
// title, artist, app and album, a seek bar, transport and volume) from
// `state.media`, `state.art`, `state.artColors` and `state.volume`. Between two
// "media" events it advances the position itself from the time of the app's
// last timeline update. Sends media_cmd, volume_set and volume_mute without
// waiting for them. Hears on the bus "media", "art", "volume" and "feature"
// (id "lyrics"); emits nothing. Exports `mediaPosition` for any module.
//
// Titles, artists, albums, app names and lyrics are outside text: text nodes only.

import { send } from "../bridge.js";
import { bus, state, featureOn, load, save } from "../store.js";
import { h, fmtMs, throttle, paintSlider, setText, setValue } from "../util.js";
import { icon } from "../icons.js";
import { emptyState } from "../empty-state.js";
import { pictureOf } from "../cards.js";
import { artTinted } from "../art-colors.js";
import { getLyrics, trackKey, LYRICS_HOST } from "../services/lyrics.js";

const STALE_MS = 6 * 3600 * 1000;
const SEEK_SETTLE_MS = 600;
const LINE_LEAD_MS = 250;

/** The estimated playback position in ms: the reported one, plus the time since it was
 * reported while playing; a stale or future time stamp is not trusted. */
export function mediaPosition(m = state.media, now = Date.now()) {
  if (!m || !m.has || !m.dur_ms) return 0;
  let p = Number(m.pos_ms) || 0;
  if (m.playing && m.updated_ms > 0) {
    const dt = now - m.updated_ms;
    if (dt > 0 && dt < STALE_MS) p += dt;
  }
  return Math.min(m.dur_ms, Math.max(0, p));
}

/** The index of the last line that starts at or before `pos`, -1 before the first. */
export function lineAt(lines, pos) {
  let lo = 0;
  let hi = lines.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid].t <= pos) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

const iconBtn = (cls, name, title, onclick) => h("button.icon-btn" + cls, { type: "button", title, html: icon(name), onclick });

export default {
  id: "media",
  title: "Music",
  icon: "music",

  mount(root) {
    this.seeking = false;
    this.seekTimer = 0;
    this.lastArt = undefined;
    this.lyrKey = null;
    this.lyr = null;
    this.lyrIdx = -2;
    this.lines = null;

    this.artIcon = h("span.media-art-ic", { html: icon("music") });
    this.art = h("div.media-art", null, this.artIcon);
    this.lyrInner = h("div.lyrics-inner");
    this.lyrBox = artTinted(h("div.lyrics-box", null, this.lyrInner));
    this.titleEl = h("div.media-title.ellipsis");
    this.artistEl = h("div.media-artist.ellipsis");
    this.appEl = h("div.media-app.ellipsis");

    this.seek = h("input.slider.seek", { type: "range", min: 0, max: 1000, value: 0 });
    this.elapsed = h("span", { text: "0:00" });
    this.remaining = h("span", { text: "-0:00" });
    this.progress = h("div.media-progress", null, [this.seek, h("div.media-times", null, [this.elapsed, this.remaining])]);

    this.playBtn = iconBtn(".lg", "play", "Play / pause", () => send("media_cmd", { action: "play_pause" }));
    this.lyrBtn = iconBtn(".sm.lyr", "lyrics", "Lyrics", () => this.toggleLyrics());
    this.muteBtn = iconBtn(".sm", "vol2", "Mute", () => send("volume_mute"));
    this.vol = h("input.slider.vol", { type: "range", min: 0, max: 100, value: 50 });
    const controls = h("div.media-controls", null, [
      h("div.mc-main", null, [
        iconBtn("", "prev", "Previous", () => send("media_cmd", { action: "prev" })),
        this.playBtn,
        iconBtn("", "next", "Next", () => send("media_cmd", { action: "next" })),
      ]),
      h("div.mc-vol", null, [this.lyrBtn, this.muteBtn, this.vol]),
    ]);
    this.info = h("div.media-info", null, [this.titleEl, this.artistEl, this.appEl, this.progress, controls]);
    this.grid = h("div.media", null, [this.art, this.lyrBox, this.info]);
    this.empty = emptyState("music", "Nothing playing", "Play something in Spotify, YouTube, VLC, Rhythmbox, and more.", "media-empty");
    this.empty.hidden = true;
    root.append(this.grid, this.empty);

    this.showLyrics = load("showLyrics", false) === true;
    this.wire();
    this.render();
    this.renderVolume();
    this.applyLyricsMode();
  },

  wire() {
    const dur = () => Number(state.media.dur_ms) || 0;
    this.seek.addEventListener("input", () => {
      this.seeking = true;
      clearTimeout(this.seekTimer);
      paintSlider(this.seek);
      const pos = (this.seek.value / 1000) * dur();
      this.elapsed.textContent = fmtMs(pos);
      this.remaining.textContent = "-" + fmtMs(dur() - pos);
    });
    this.seek.addEventListener("change", () => {
      send("media_cmd", { action: "seek", value: (this.seek.value / 1000) * dur() });
      clearTimeout(this.seekTimer);
      this.seekTimer = setTimeout(() => {
        this.seeking = false;
      }, SEEK_SETTLE_MS);
    });

    const setLevel = throttle((level) => send("volume_set", { level }), 60);
    this.vol.addEventListener("input", () => {
      paintSlider(this.vol);
      setLevel(this.vol.value / 100);
    });

    this.lyrInner.addEventListener("click", (e) => {
      const line = e.target.closest(".ly-line");
      if (!line || !dur()) return;
      send("media_cmd", { action: "seek", value: Number(line.dataset.t) });
    });

    bus.on("media", () => this.render());
    bus.on("art", () => this.render());
    bus.on("volume", () => this.renderVolume());
    bus.on("feature", (f) => {
      if (f && f.id === "lyrics") this.applyLyricsMode();
    });
  },

  show() {
    this.render();
    // While another panel was current this one had no layout, so a line reached then was
    // scrolled to without a position; scroll to the current line again now that it has one.
    if (this.lyricsOn()) this.highlight(true);
  },

  render() {
    const m = state.media || {};
    this.grid.hidden = !m.has;
    this.empty.hidden = !!m.has;
    if (!m.has) return;

    this.titleEl.textContent = m.title || "Unknown";
    this.artistEl.textContent = m.artist || "";
    const app = m.app || "";
    this.appEl.replaceChildren();
    if (app) {
      this.appEl.append(h(m.playing ? "i.media-dot.on" : "i.media-dot"), app);
      if (m.album) this.appEl.append(" · " + m.album);
    }

    if (state.art !== this.lastArt) {
      this.lastArt = state.art;
      const picture = pictureOf(state.art);
      this.art.replaceChildren(this.artIcon, ...(picture ? [picture] : []));
      this.art.classList.toggle("has-art", !!picture);
    }
    this.art.classList.toggle("paused", !m.playing);
    this.playBtn.innerHTML = icon(m.playing ? "pause" : "play");
    this.progress.style.visibility = m.dur_ms > 1000 ? "visible" : "hidden";
    this.seek.style.setProperty("--fill", (state.artColors && state.artColors[0]) || "#fff");

    this.applyLyricsMode();
    this.tick();
  },

  renderVolume() {
    const v = state.volume || {};
    const level = Number(v.level) || 0;
    if (document.activeElement !== this.vol) {
      this.vol.value = Math.round((v.muted ? 0 : level) * 100);
      paintSlider(this.vol);
    }
    this.muteBtn.innerHTML = icon(v.muted || level < 0.01 ? "vol0" : level < 0.5 ? "vol1" : "vol2");
    this.vol.disabled = !v.available;
  },

  tick() {
    const m = state.media || {};
    if (!m.has || !m.dur_ms) return;
    if (this.lyricsOn()) this.highlight(false);
    if (this.seeking) return;
    const pos = mediaPosition();
    setValue(this.seek, Math.round((pos / m.dur_ms) * 1000));
    paintSlider(this.seek);
    setText(this.elapsed, fmtMs(pos));
    setText(this.remaining, "-" + fmtMs(m.dur_ms - pos));
  },

  // ---- lyrics ----

  lyricsOn() {
    return featureOn("lyrics") && this.showLyrics && !!state.media.has;
  },

  toggleLyrics() {
    this.showLyrics = !this.showLyrics;
    save("showLyrics", this.showLyrics);
    this.applyLyricsMode();
  },

  applyLyricsMode() {
    this.lyrBtn.hidden = !featureOn("lyrics");
    this.lyrBtn.classList.toggle("on", this.showLyrics);
    const on = this.lyricsOn();
    this.grid.classList.toggle("lyrics", on);
    if (on) this.loadLyrics();
  },

  async loadLyrics() {
    const media = state.media;
    const key = trackKey(media);
    if (key === this.lyrKey) return;
    this.lyrKey = key;
    this.lyr = null;
    this.lyrIdx = -2;
    this.lines = null;
    this.lyrInner.style.transform = "";
    this.lyrMessage("Looking for lyrics…");

    const r = await getLyrics(media);
    if (this.lyrKey !== key) return; // the track changed while this one was looked up
    this.lyr = r;
    this.lyrBox.classList.remove("plain");
    if (r.synced) {
      this.lines = r.synced.map((line, i) =>
        h("div.ly-line", { "data-i": i, "data-t": Math.round(line.t) }, line.text || "♪"),
      );
      this.lyrInner.replaceChildren(...this.lines);
    } else if (r.plain) {
      this.lyrBox.classList.add("plain");
      this.lyrInner.replaceChildren(h("div.ly-plain", null, r.plain));
    } else if (r.instrumental) {
      this.lyrMessage("♪ Instrumental");
    } else if (r.error) {
      this.lyrMessage("Couldn't reach " + LYRICS_HOST);
    } else {
      this.lyrMessage("No lyrics found for this song");
    }
    this.highlight(true);
  },

  lyrMessage(text) {
    this.lines = null;
    this.lyrBox.classList.remove("plain");
    this.lyrInner.replaceChildren(h("div.ly-msg", { text }));
  },

  highlight(force) {
    if (!this.lines || !this.lyr || !this.lyr.synced) return;
    const idx = lineAt(this.lyr.synced, mediaPosition() + LINE_LEAD_MS);
    if (idx === this.lyrIdx && !force) return;
    if (this.lyrIdx >= 0 && this.lines[this.lyrIdx]) this.lines[this.lyrIdx].classList.remove("cur");
    this.lyrIdx = idx;
    if (idx >= 0) this.lines[idx].classList.add("cur");
    const line = this.lines[Math.max(0, idx)];
    if (!line) return;
    const y = Math.max(0, line.offsetTop - 0.4 * this.lyrBox.clientHeight + line.offsetHeight / 2);
    this.lyrInner.style.transform = `translateY(${-y}px)`;
  },
};
