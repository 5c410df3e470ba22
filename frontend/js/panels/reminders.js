// The "Reminders" panel. A stand-in that keeps its tab in the bar until the panel itself is built.

import "../services/reminders.js";

export default {
  id: "reminders",
  title: "Reminders",
  icon: "alarm",
  mount() {},
};
