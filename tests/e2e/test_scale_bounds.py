"""The island at a font resolution a desktop should not announce but may: no
positive number at all (GTK's -1, "use the default"), or one so small or so
large that the island would be unreadable or larger than the screen. The
zoom is bounded: 96 dpi for no number, half size at the least, and at the
most what fits the monitor. (test_scale.py: the island at ordinary scales.)"""
import functools
import sys

import harness
from test_scale import Island, check_heights, check_start, start
from xsettings import XSettings, font_dpi

ANNOUNCED = "144 dpi, then -1 announced"


def started_with(binary, what, raw, scale):
    """A fresh start with XSETTINGS' raw Xft/DPI, checked; the resting pill's box."""
    with harness.Desktop() as desktop, XSettings(desktop, {"Xft/DPI": raw}):
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            return check_start(desktop, Island(desktop, run), what, scale, None)
        finally:
            run.stop()
            session.cleanup()


def announced_no_number(binary):
    """Started at 144 dpi, then -1 announced, checked; the resting pill's box."""
    with harness.Desktop() as desktop, XSettings(desktop, font_dpi(144)) as settings:
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            island = Island(desktop, run)
            settings.announce({"Xft/DPI": -1})
            harness.wait_until(lambda: island.window()[2:] == (720, 440), 30,
                               lambda: f"{ANNOUNCED}: the window at 720x440 (it is {island.window()})")
            return check_start(desktop, island, ANNOUNCED, 1.0, None)
        finally:
            run.stop()
            session.cleanup()


def test_the_island_at_resolutions_out_of_range(binary):
    """A font resolution that is no positive number (GTK's -1, "use the
    default", 0, or a raw value read as negative) draws the island as at 96
    dpi; one below half size or beyond what fits the monitor draws it at
    the nearest bound. Started so, and -1 announced while the program runs;
    each on a desktop of its own, side by side."""
    # The largest zoom at which the 720x440 page fits the 1280x800 screen.
    fits = min(1280 / 720, 800 / 440)
    # (what, XSETTINGS' raw Xft/DPI, physical px per CSS px)
    cases = [
        ("96 dpi", 96 * 1024, 1.0),
        ("Xft/DPI -1", -1, 1.0),
        ("Xft/DPI 0", 0, 1.0),
        ("Xft/DPI -98304", -98304, 1.0),
        ("1 dpi", 1024, 0.5),
        ("1000 dpi", 1000 * 1024, fits),
    ]
    checks = {case[0]: functools.partial(started_with, binary, *case) for case in cases}
    checks[ANNOUNCED] = functools.partial(announced_no_number, binary)
    pills = harness.side_by_side(checks)
    check_heights([(what, pills[what], scale) for what, _, scale in cases] + [(ANNOUNCED, pills[ANNOUNCED], 1.0)])


if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_at_resolutions_out_of_range]))
