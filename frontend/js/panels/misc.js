// The "Misc: features" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "misc",
  title: "Misc: features",
  icon: "sliders",
  mount() {},
};
