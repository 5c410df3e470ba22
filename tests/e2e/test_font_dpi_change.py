"""The island when the desktop announces another font resolution while the
program runs (XSETTINGS' Xft/DPI, as a settings daemon does on a change of
scale): the window takes its new size around the same centre, every frame
while the change lands shows the pill centred, and the pill then looks as a
fresh start at that resolution draws it, without being touched.

    test_font_dpi_change.py BINARY [openbox]

With "openbox", under that window manager. With ZARVEL_E2E_SHOTS set to a
folder, the resting pill and the open panel after each announcement are
saved there."""
import os
import subprocess
import sys
import tempfile
import time

import harness
from row_watch import RowWatch, rgb
from test_scale import Island, drawn_pixel, shot, start, xdotool

WINDOW_MANAGER = len(sys.argv) > 2 and sys.argv[2] == "openbox"


class AnnouncedFontDpi:
    """xsettingsd on the desktop, announcing a font DPI (XSETTINGS' Xft/DPI)
    as the program runs, as a desktop's settings daemon does."""

    def __init__(self, desktop, dpi):
        self.desktop, self.dpi = desktop, dpi

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.conf = os.path.join(self.folder.name, "xsettingsd.conf")
        self._write(self.dpi)
        self.log = open(os.path.join(self.folder.name, "xsettingsd.log"), "w+")
        self.proc = subprocess.Popen(["xsettingsd", "-c", self.conf], env=dict(os.environ, DISPLAY=self.desktop.display),
                                     stdout=subprocess.DEVNULL, stderr=self.log)
        harness.wait_until(lambda: "Took ownership" in open(self.log.name).read(), 30, "the settings daemon")
        return self

    def __exit__(self, *exc):
        harness.stop_all([self.proc])
        self.log.close()
        self.folder.cleanup()

    def _write(self, dpi):
        with open(self.conf, "w") as f:
            f.write(f"Xft/DPI {dpi * 1024}\n")

    def announce(self, dpi):
        self._write(dpi)
        self.proc.send_signal(1)  # SIGHUP: read the file again and announce it


def outline(shot_, rows):
    """The leftmost and rightmost drawn pixel of each of the screen's top
    `rows` rows: the pill's outline, its shoulders included."""
    width = shot_[0]
    out = []
    for y in range(rows):
        drawn = [x for x in range(width) if drawn_pixel(harness.Desktop.pixel(shot_, x, y))]
        out.append((drawn[0], drawn[-1]) if drawn else None)
    return out


def settled_outline(desktop, scale):
    """The resting pill's outline once two screenshots in a row agree on it."""
    rows = round(32 * scale)
    previous = [None]

    def same():
        now = outline(desktop.screenshot(), rows)
        ok = now == previous[0] and all(now)
        previous[0] = now
        return now if ok else None

    return harness.wait_until(same, 60, "the pill's outline to settle", interval=0.3)


def fresh_outline(binary, dpi):
    """The resting pill's outline as a fresh start at `dpi` draws it."""
    with harness.Desktop(font_dpi=dpi) as desktop:
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            return settled_outline(desktop, dpi / 96)
        finally:
            run.stop()
            session.cleanup()


def pill_spans(samples, width):
    """The leftmost and rightmost drawn pixel of each watched row; None for
    a row with nothing drawn. Rows repeat: each one is read once."""
    seen = {}
    for _, row in samples:
        if row not in seen:
            drawn = [x for x in range(width) if drawn_pixel(rgb(row, x))]
            seen[row] = (drawn[0], drawn[-1]) if drawn else None
    return [(taken, seen[row]) for taken, row in samples]


def test_the_island_follows_a_change_of_font_dpi(binary):
    """Announced while the program runs, up and down, a new font DPI gives the
    window its new size around the same centre, and the pill is drawn as a
    fresh start at that DPI draws it, without being touched; while the
    change lands, every frame shows the pill centred on the screen."""
    where = "under openbox" if WINDOW_MANAGER else "without a window manager"
    steps = [144, 120, 96, 144, 96]
    references = {dpi: fresh_outline(binary, dpi) for dpi in (120, 144)}
    with harness.Desktop(window_manager=WINDOW_MANAGER) as desktop, AnnouncedFontDpi(desktop, 96) as settings:
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            island = Island(desktop, run)
            xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
            height = island.check_pill(f"96 dpi, {where}", 1.0, None)
            height = height[3] - height[1]
            references[96] = settled_outline(desktop, 1.0)  # this start's own: a fresh start at 96
            for before, dpi in zip([96] + steps, steps):
                what = f"{before} -> {dpi} dpi, {where}"
                scale = dpi / 96
                size = (round(720 * scale), round(440 * scale))
                # Two seconds of frames at least, and on until the window has
                # its new size and the row has stood still for half a second.
                with RowWatch(desktop.display, 0, 16, desktop.width, every=0.002) as watch:
                    announced = time.time()
                    settings.announce(dpi)
                    harness.wait_until(lambda: time.time() - announced > 2 and island.window()[2:] == size
                                       and watch.still_for(0.5), 30, f"{what}: the window at {size}, and the row still")
                off = [(round(taken - announced, 3), span) for taken, span in pill_spans(watch.samples(), desktop.width)
                       if span is None or abs((span[0] + span[1] + 1) / 2 - desktop.width / 2) > 3]
                assert not off, f"{what}: frames without the pill centred (s after, drawn span): {off[:5]}"
                drawn = settled_outline(desktop, scale)
                rows = [y for y, (a, b) in enumerate(zip(drawn, references[dpi]))
                        if abs(a[0] - b[0]) > 1 or abs(a[1] - b[1]) > 1]
                assert not rows, (f"{what}: the pill's outline differs from a fresh start's in rows {rows}: "
                                  f"{[(drawn[y], references[dpi][y]) for y in rows[:4]]}")
                shot(desktop, what, "resting")
                island.check_panel(what, scale, island.check_pill(what, scale, height))
        finally:
            run.stop()
            session.cleanup()

if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_follows_a_change_of_font_dpi]))
