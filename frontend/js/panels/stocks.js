// The "Markets" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "stocks",
  title: "Markets",
  icon: "chart",
  mount() {},
};
