// The "Notifications" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "notifs",
  title: "Notifications",
  icon: "bell",
  mount() {},
};
