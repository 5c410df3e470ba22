// The "Screen time" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

import "../services/stats.js";

export default {
  id: "stats",
  title: "Screen time",
  icon: "stats",
  mount() {},
};
