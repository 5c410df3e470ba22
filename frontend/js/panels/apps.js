// The "Quick Launch" panel. A stand-in until the panel is built: it has no shortcuts yet, so the
// Ctrl+Alt+digit hotkeys launch nothing.

/** Launches the n-th Quick Launch entry (counted from 1); nothing when there is none. */
export function launchIndex(n) {
  void n;
}

export default {
  id: "apps",
  title: "Quick Launch",
  icon: "grid",
  mount() {},
};
