// reactions/media: what is playing and its album art. "media" becomes state
// (and re-themes the island); a real change of track while playing shows the
// "track" card once it has settled. "media-art" gives the island its album
// colours. Emits "media" (mirror) and "art".

import { bus, settings, state } from "../store.js";
import { dominantColors } from "../util.js";
import { showActivity } from "../activity.js";
import { icon } from "../icons.js";
import { applyTheme } from "../theme.js";
import { pictureOf } from "../cards.js";
import { equaliser } from "../idle-draw.js";
import { setArtColors } from "../art-colors.js";
import { keep, replayGate } from "./host-state.js";

// A skip through several tracks shows only the one it stops at.
const TRACK_SETTLE_MS = 500;

const replayed = replayGate();
let artSeq = 0;

export function onMedia(m) {
  const prev = keep("media", "media", m || { has: false });
  applyTheme();
  const now = state.media;
  const first = replayed();
  const changed = !first && settings.trackChange && now.has && now.playing && prev && prev.has && now.key !== prev.key;
  if (!changed) return;
  const key = now.key;
  setTimeout(() => {
    if (state.media.key === key) showTrack(state.media);
  }, TRACK_SETTLE_MS);
}

function showTrack(m) {
  const cover = pictureOf(state.art, "img.act-cover");
  showActivity({
    key: "track",
    title: m.title,
    sub: m.artist,
    right: equaliser(true),
    w: 400, duration: 3500,
    icon: cover || icon("music"),
  });
}

export async function onMediaArt(p) {
  const seq = ++artSeq;
  const url = (p && p.url) || null;
  state.art = url;
  const colors = url ? await dominantColors(url) : null;
  if (seq !== artSeq) return; // a newer picture arrived while this one was read
  state.artColors = colors;
  setArtColors(colors);
  bus.emit("art");
  applyTheme();
}
