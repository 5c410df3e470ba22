// The "Calculator" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "calc",
  title: "Calculator",
  icon: "calc",
  mount() {},
};
