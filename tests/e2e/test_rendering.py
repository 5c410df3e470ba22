"""What the real window shows after the island has moved: the front end as it
ships, hovered open and left to close a few times, must leave nothing behind
around the resting pill. A web view that blends each repaint over the last
frame instead of replacing it darkens every translucent pixel it ever drew
(the panel's shadow, the shrinking body), so a halo of nested rounded
rectangles stays on the desktop."""
import os
import subprocess
import sys

import harness

HOVERS = 3
# Around the pill's own shape: its shoulders (8 px), anti-aliasing and the
# resting shadow's reach.
MARGIN = 14
# Darker than the wallpaper by more than this in any channel counts as a ghost.
TOLERANCE = 6


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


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
        run = session.start(harness.ISLAND_MODES_SCRIPT)
        try:
            run.wait_message("up")
            window = desktop.window_geometry("zarvel notch")
            wx, wy = window[0], window[1]
            # The start-up cards (the greeting and, as administrator, the
            # warning queued behind it) come and go first.
            harness.wait_until(lambda: any(m["mode"] == "activity" for m in harness.island_modes(run)), 60, "the start-up card")
            rest = harness.wait_island_rest(run)
            pill = (wx + int(rest["left"]), wy + int(rest["top"]), wx + int(rest["right"] + 0.999),
                    wy + int(rest["bottom"] + 0.999))
            centre = ((pill[0] + pill[2]) // 2, (pill[1] + pill[3]) // 2)
            for _ in range(HOVERS):
                seen = len(harness.island_modes(run))
                xdotool(desktop, "mousemove", *centre)
                harness.wait_island_mode(run, "expanded", seen)
                seen = len(harness.island_modes(run))
                xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
                harness.wait_island_mode(run, "idle", seen)
                harness.wait_island_rest(run)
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
