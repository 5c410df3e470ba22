// The "Clipboard history" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "clip",
  title: "Clipboard history",
  icon: "clip",
  mount() {},
};
