// The "Music" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

import "../services/lyrics.js";

export default {
  id: "media",
  title: "Music",
  icon: "music",
  mount() {},
};
