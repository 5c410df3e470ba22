// The "Live: stopwatch & widgets" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "live",
  title: "Live: stopwatch & widgets",
  icon: "live",
  mount() {},
};
