"""The island at a font resolution a desktop should not announce but may: no
positive number at all (GTK's -1, "use the default"), or one so small or so
large that the island would be unreadable or larger than the screen. The
zoom is bounded: 96 dpi for no number, half size at the least, and at the
most what fits the monitor. (test_scale.py: the island at ordinary scales.)"""
import sys

import harness
from test_scale import Island, check_start, start
from xsettings import XSettings, font_dpi


def test_the_island_at_resolutions_out_of_range(binary):
    """A font resolution that is no positive number (GTK's -1, "use the
    default", 0, or a raw value read as negative) draws the island as at 96
    dpi; one below half size or beyond what fits the monitor draws it at
    the nearest bound. Started so, and -1 announced while the program runs."""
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
    reference_height = None
    for what, raw, scale in cases:
        with harness.Desktop() as desktop, XSettings(desktop, {"Xft/DPI": raw}):
            session = harness.Session(binary, desktop)
            run = start(desktop, session)
            try:
                pill = check_start(desktop, Island(desktop, run), what, scale, reference_height)
                reference_height = reference_height or pill[3] - pill[1]
            finally:
                run.stop()
                session.cleanup()
    with harness.Desktop() as desktop, XSettings(desktop, font_dpi(144)) as settings:
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            island = Island(desktop, run)
            settings.announce({"Xft/DPI": -1})
            what = "144 dpi, then -1 announced"
            harness.wait_until(lambda: island.window()[2:] == (720, 440), 30,
                               lambda: f"{what}: the window at 720x440 (it is {island.window()})")
            check_start(desktop, island, what, 1.0, reference_height)
        finally:
            run.stop()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_at_resolutions_out_of_range]))
