// The "Notes" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "notes",
  title: "Notes",
  icon: "note",
  mount() {},
};
