// reactions/downloads: the host's "downloads" list becomes state (mirrored on
// the bus); a finished download ("download-done") gets a card with an Open
// button and one that puts the file on the shelf.

import { settings } from "../store.js";
import { showActivity } from "../activity.js";
import { openOutside } from "../opening.js";
import { addPaths } from "../panels/shelf.js";
import { tinted, row, button, iconButton } from "../cards.js";
import { keep } from "./host-state.js";

export function onDownloads(d) {
  keep("downloads", "downloads", d);
}

export function onDownloadDone(d) {
  if (!settings.downloadActivity || !d) return;
  const path = d.path;
  showActivity({
    key: "dl-done",
    title: "Download complete",
    sub: d.name,
    right: row(button("Open", "open"), iconButton("tray", "shelf", { title: "Add to Shelf" })),
    w: 440, duration: 6000, priority: 2,
    icon: tinted("download", "var(--green)"),
    // Only the Open button opens the file: a stray click on a file fresh from the internet must
    // not run it.
    onClick: (act) => {
      if (act === "shelf") addPaths([path]);
      else if (act === "open") openOutside("open_path", { path }, d.name);
    },
  });
}
