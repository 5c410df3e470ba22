// The "To-do" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

export default {
  id: "todo",
  title: "To-do",
  icon: "checklist",
  mount() {},
};
