"""Settings a desktop's settings manager may announce that the island's
window cannot take: a window scale below 1 or one at which no monitor holds
the window, a setting of a type GDK does not know, a property far larger
than any desktop's. Any client on the display can write the manager's
property, so each is written there directly. The program keeps each from
GDK and says so in its log, once; the island stays drawn at its last good
scale, centred, and opens its panel on hover. A scale below 1 announced
before the program starts keeps it from starting until the desktop announces
settings it can take.

A setting of a type GDK does not know, or a scale below 1, ends every GTK
client that reads it, the page's web process among them, and a new one
would end as it starts: the page comes back once the desktop announces
readable settings again.

Each case runs on its own desktop, in its own process, all side by side."""
import concurrent.futures
import ctypes
import struct
import sys

import harness
from test_scale import Island, check_start, start
from xlib import X
from xsettings import XSettings, font_dpi, window_scale

X.XGetSelectionOwner.restype = ctypes.c_ulong
X.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

SCALE = "Gdk/WindowScalingFactor"


def screen_for(scale):
    """The smallest of the usual screens that holds the 720x440 window at
    `scale`: each screenshot is read pixel by pixel. Both hold the page at
    its smallest zoom (360x220) up to window scale 3 at least."""
    return (1280, 800) if scale == 1 else (1920, 1080)


def setting(kind, name, value):
    """One setting in XSETTINGS' layout, least significant byte first."""
    name = name.encode()
    return struct.pack("<BxH", kind, len(name)) + name + b"\0" * (-len(name) % 4) + struct.pack("<I", 0) + value


def integer(name, value):
    return setting(0, name, struct.pack("<i", value))


def settings_property(*settings):
    return struct.pack("<B3xII", 0, 1, len(settings)) + b"".join(settings)


def large_property():
    """About 12 MB of integer settings, the scale last among them."""
    many = [integer(f"Z/{i:07}", i) for i in range(500_000)]
    return settings_property(*many, integer(SCALE, 2))


def write_settings(desktop, data):
    """Writes `data` as the settings manager's _XSETTINGS_SETTINGS, as any
    client on the display can."""
    d = X.XOpenDisplay(desktop.display.encode())
    try:
        manager = X.XGetSelectionOwner(d, X.XInternAtom(d, b"_XSETTINGS_S0", False))
        assert manager, "no settings manager on the desktop"
        atom = X.XInternAtom(d, b"_XSETTINGS_SETTINGS", False)
        X.XChangeProperty(d, manager, atom, atom, 8, 0, data, len(data))  # PropModeReplace
        X.XSync(d, False)
    finally:
        X.XCloseDisplay(d)


REFUSED = "refused the desktop's settings ("

# (what, settings the desktop starts with, physical px per CSS px, the
# property written while the program runs (or what makes it) or None, what
# the log names, whether the desktop then announces its settings again)
CASES = [
    ("window scale 0 at scale 2", window_scale(2), 2.0, settings_property(integer(SCALE, 0)),
     "window scale 0 is below 1", True),
    ("window scale -1", font_dpi(96), 1.0, settings_property(integer(SCALE, -1)), "window scale -1 is below 1",
     False),
    ("window scale 1000", font_dpi(96), 1.0, settings_property(integer(SCALE, 1000)),
     "window scale 1000 is one at which no monitor holds the window", False),
    ("window scale 2147483647", font_dpi(96), 1.0, settings_property(integer(SCALE, 2147483647)),
     "window scale 2147483647 is one at which no monitor holds the window", False),
    ("a setting of unknown type before window scale 2", font_dpi(96), 1.0,
     settings_property(setting(7, "Gtk/Unknown", b"\0" * 4), integer(SCALE, 2)), "a setting of unknown type 7",
     True),
    ("12 MB of settings", font_dpi(96), 1.0, large_property, "the property is over 65536 bytes", False),
    ("window scale 0 before the start", {SCALE: 0}, 1.0, None, "window scale 0 is below 1", True),
]


def check_case(binary, case):
    what, settings, scale, written, refused, announced_again = case
    written = written() if callable(written) else written
    with harness.Desktop(*screen_for(scale)) as desktop, XSettings(desktop, settings) as daemon:
        session = harness.Session(binary, desktop)
        # Refused before the start, the program waits for settings it can take.
        run = start(desktop, session) if written else session.start(harness.ISLAND_MODES_SCRIPT)
        try:
            if written:
                write_settings(desktop, written)
            harness.wait_until(lambda: REFUSED in session.log_text() or run.proc.poll() is not None, 60,
                               "the log to name what was refused")
            assert run.proc.poll() is None, \
                f"the program ended with {run.proc.returncode}:\n{run.output_text()[-1500:]}"
            log = session.log_text()
            assert log.count(REFUSED) == 1 and REFUSED + refused in log, \
                f"the log does not name {refused!r} once:\n{log[-1500:]}"
            if not written:
                daemon.announce(font_dpi(96))
                run.wait_message("up")
                harness.wait_island_rest(run)
            elif announced_again:
                daemon.announce(settings)
            check_start(desktop, Island(desktop, run), what, scale, None)
            assert run.proc.poll() is None, f"the program ended with {run.proc.returncode}"
        finally:
            run.stop()
            session.cleanup()


def test_announcements_the_window_cannot_take_are_kept_from_gdk(binary):
    # Processes, not threads: reading the screenshots is Python's own work,
    # which threads would take in turns.
    with concurrent.futures.ProcessPoolExecutor(len(CASES)) as pool:
        results = list(pool.map(catch, [check_case] * len(CASES), [binary] * len(CASES), CASES))
    failures = [r for r in results if r]
    assert not failures, "\n".join(failures)


def catch(check, *args):
    """The failure of one case as text, so that every case is reported."""
    try:
        check(*args)
        return None
    except Exception as e:  # each case's failure, whatever it is
        return f"{args[-1][0]}: {e}"


if __name__ == "__main__":
    sys.exit(harness.main([test_announcements_the_window_cannot_take_are_kept_from_gdk]))
