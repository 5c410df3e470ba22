// The "Settings" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "settings",
  title: "Settings",
  icon: "gear",
  mount() {},
};
