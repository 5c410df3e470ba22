// The "Timer & Pomodoro" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "timer",
  title: "Timer & Pomodoro",
  icon: "timer",
  mount() {},
};
