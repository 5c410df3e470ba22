// The "Shelf" panel. A stand-in until the panel is built: it keeps no files yet.

/** Adds the paths that are not on the shelf yet. */
export function addPaths(paths) {
  void paths;
}

export default {
  id: "shelf",
  title: "Shelf",
  icon: "tray",
  mount() {},
};
