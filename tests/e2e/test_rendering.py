"""What the real window shows after the island has moved: the front end as it
ships, hovered open and left to close a few times, must leave nothing behind
around the resting pill. A web view that blends each repaint over the last
frame instead of replacing it darkens every translucent pixel it ever drew
(the panel's shadow, the shrinking body), so a halo of nested rounded
rectangles stays on the desktop."""
import os
import subprocess
import sys
import time

import harness

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const island = document.getElementById('island');
  const mode = () => (island.className.match(/\bmode-(\w+)/) || [])[1];
  let last = '';
  const tell = async () => {
    const now = mode();
    if (now === last) return;
    last = now;
    report('mode', { mode: now });
    // The pill's box once its own size transitions have ended.
    await Promise.all(island.getAnimations().map((a) => a.finished.catch(() => {})));
    if (mode() !== now) return;
    const r = island.getBoundingClientRect();
    report('box', { mode: now, left: r.left, top: r.top, right: r.right, bottom: r.bottom });
  };
  new MutationObserver(tell).observe(island, { attributes: true, attributeFilter: ['class'] });
  tell();
  report('up');
});
"""

HOVERS = 3
# Around the pill's own shape: its shoulders (8 px), anti-aliasing and the
# resting shadow's reach.
MARGIN = 14
# Darker than the wallpaper by more than this in any channel counts as a ghost.
TOLERANCE = 6


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


def modes(run):
    return [m for m in run.messages() if m.get("kind") == "mode"]


def wait_mode(run, name, after):
    """The first report of mode `name` after the `after` reports seen so far."""
    return harness.wait_until(lambda: next((m for m in modes(run)[after:] if m["mode"] == name), None), 30,
                              f"the island in mode {name!r}")


def wait_rest(run):
    """The resting pill's box once the island has been idle for 2 s: the
    start-up cards (the greeting first of all) have come and gone, and a
    hover opens the panel rather than meeting a card."""
    def resting():
        messages = run.messages()
        changes = [i for i, m in enumerate(messages) if m.get("kind") == "mode"]
        if not changes or messages[changes[-1]]["mode"] != "idle":
            return None
        if time.time() * 1000 - messages[changes[-1]]["at"] < 2000:
            return None
        return next((m for m in messages[changes[-1]:] if m.get("kind") == "box"), None)

    return harness.wait_until(resting, 60, "the island at rest")


def settled_screen(desktop):
    """A screenshot once two in a row agree (the last close has finished)."""
    previous = [None]

    def same():
        shot = desktop.screenshot()
        ok = previous[0] is not None and shot[2] == previous[0][2]
        previous[0] = shot
        return shot if ok else None

    return harness.wait_until(same, 60, "the screen to settle", interval=0.3)


def ghost_pixels(shot, window, pill):
    """Pixels of the window's area outside the pill (plus MARGIN) that are
    darker than the wallpaper."""
    wx, wy, ww, wh = window
    left, top, right, bottom = pill
    dark = 0
    for y in range(wy, wy + wh):
        for x in range(wx, wx + ww):
            if left - MARGIN <= x < right + MARGIN and top - MARGIN <= y < bottom + MARGIN:
                continue
            p = harness.Desktop.pixel(shot, x, y)
            if any(w - c > TOLERANCE for c, w in zip(p, harness.WALLPAPER)):
                dark += 1
    return dark


def test_no_halo_after_the_island_opens_and_closes(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT)
        try:
            run.wait_message("up")
            window = desktop.window_geometry("zarvel notch")
            wx, wy = window[0], window[1]
            # The start-up cards (the greeting and, as administrator, the
            # warning queued behind it) come and go first.
            harness.wait_until(lambda: any(m["mode"] == "activity" for m in modes(run)), 60, "the start-up card")
            rest = wait_rest(run)
            pill = (wx + int(rest["left"]), wy + int(rest["top"]), wx + int(rest["right"] + 0.999),
                    wy + int(rest["bottom"] + 0.999))
            centre = ((pill[0] + pill[2]) // 2, (pill[1] + pill[3]) // 2)
            for _ in range(HOVERS):
                seen = len(modes(run))
                xdotool(desktop, "mousemove", *centre)
                wait_mode(run, "expanded", seen)
                seen = len(modes(run))
                xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
                wait_mode(run, "idle", seen)
                wait_rest(run)
            shot = settled_screen(desktop)
            dark = ghost_pixels(shot, window, pill)
            assert dark == 0, (f"{dark} pixels around the resting pill {pill} are darker than the wallpaper "
                               f"{harness.WALLPAPER}")
            # The pill itself is still drawn.
            assert harness.Desktop.pixel(shot, *centre) != harness.WALLPAPER
        finally:
            run.stop()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_no_halo_after_the_island_opens_and_closes]))
