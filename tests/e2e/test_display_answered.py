"""The desktop's settings checked, changed and written over and over while
every other client of the display is still answered: the program never
holds the X server, its start and its page's web process survive a client
that flips the window scale to 0 and back, and a manager restarted on the
old manager's window id is followed.

"reads": during 60 theme and font changes, and during window-scale and
font-DPI changes, no client holds the X server and another client's
questions are answered; how long they waited is reported beside a desktop
without the program given the same changes at the same moments.
"starts_1" to "starts_4": five starts each, racing a client that writes
window scale 0 and 1 in turn every 10 ms, ending on 1: none ends, the
display answers throughout, and each draws its island and opens its panel
once the writes end.
"floods": four floods of 10,000 writes, as fast as the server takes them,
scale 0 and 1 in turn, ending on 1, each once the page is back from the
last, with the program running and with it stopped over each flood as a
busy one is: it runs on, its page comes back, and the log names the
refusals, writes passed over unread among them, and blames every end of
the page's web process on the settings.
"restarted_manager": a manager restarted on the old one's window id
announcing window scale 0, while the program is stopped: once it announces
good settings and then 120 dpi, the window follows.

    test_display_answered.py BINARY [reads|starts_1|...|starts_4|floods|restarted_manager]

Each case runs on its own desktop, in its own process, all side by side."""
import os
import signal
import sys
import time

import harness
from property_flips import PropertyFlips
from round_trips import RoundTrips
from server_holds import ServerHolds
from settings_case import AFTER_A_FLOOD, RELOADED_WITHIN, SettingsCase, cases_side_by_side
from test_scale import Island
from xsettings import font_dpi, window_scale
from xsettings_property import SCALE, integer, property_of, settings_property, string

DPI_96 = 96 * 1024


def scale_at_96_dpi(scale):
    return property_of({SCALE: scale, "Xft/DPI": DPI_96})


SCALE_0, SCALE_1 = scale_at_96_dpi(0), scale_at_96_dpi(1)

# No answer for this long is a display held by someone, not a busy machine.
UNANSWERED_MS = 5000


def answered(trips, what):
    """Reads `trips` (RoundTrips) and fails where a question went
    unanswered for UNANSWERED_MS; returns the reading."""
    longest, waiting = trips.reading()
    assert max(longest, waiting) < UNANSWERED_MS, \
        f"{what}: the display left another client unanswered for {max(longest, waiting) / 1000:.1f} s"
    return longest


def wait_written(flips, trips, case, what):
    """Waits for `flips` (PropertyFlips) to write its last, the program
    running and the display answering meanwhile."""
    def written():
        case.running()
        answered(trips, what)
        return flips.done()

    harness.wait_until(written, 120, f"{what}: the writing client's last write", interval=0.5)


# --- reads: another client's waits beside a desktop without the program ---

THEMES = ("Adwaita", "HighContrast")
FONTS = ("Sans 10", "Serif 11")


def theme_and_font(i):
    """The `i`th of the theme and font changes: the theme each time, the font
    and its antialiasing every other and fourth time."""
    return settings_property(integer(SCALE, 1), integer("Xft/DPI", DPI_96),
                             string("Net/ThemeName", THEMES[i % 2]), string("Gtk/FontName", FONTS[i // 2 % 2]),
                             integer("Xft/Antialias", i // 4 % 2))


# Each write of a scale or font DPI, waited for until the window is the size
# it gives.
SCALE_AND_DPI = [(property_of(window_scale(2)), (1440, 880)), (property_of(window_scale(1)), (720, 440)),
                 (property_of(font_dpi(120)), (900, 550)), (property_of(font_dpi(96)), (720, 440))] * 3

# What another client waits beside a desktop without the program, under the
# same load, is a figure to read rather than a proof: a loaded server took
# up to 370 ms over drawing a change of scale with no client holding it,
# and with the whole suite running beside it the program's own drawing
# made another client wait 1.6 s (0.4 s without it) with no hold at all.
# Only a freeze of seconds (UNANSWERED_MS) is failed on; holds are counted
# whatever the load.


def reads_beside_a_desktop_without(binary, what, writes, per_second=None):
    """`writes` ([(property, window size to wait for)]) written on two
    desktops at the same moments, one with the program at rest, one
    without: no client holds the server, and another client's questions
    are answered on both; returns the longest waits of each."""
    settings = theme_and_font(1)
    with SettingsCase(binary, what, (1920, 1080), settings) as case, \
            SettingsCase(binary, what, (1920, 1080), settings) as alone:
        case.start()
        case.settle()
        island = Island(case.desktop, case.run)
        with RoundTrips(case.desktop) as beside, RoundTrips(alone.desktop) as without, \
                ServerHolds(case.desktop) as holds:
            beside.reading()
            without.reading()
            holds.reading()
            began = time.monotonic()
            for i, (data, size) in enumerate(writes):
                if per_second:
                    ahead = began + i / per_second - time.monotonic()
                    if ahead > 0:
                        time.sleep(ahead)
                case.write(data)
                alone.write(data)
                if size:
                    harness.wait_until(lambda: case.running() and island.window()[2:] == size, 60,
                                       lambda: f"the window at {size}; it is {island.window()[2:]}")
            with_it, without_it = answered(beside, what), answered(without, what)
            held, longest_held = holds.reading()
        case.check_island(1)
    figures = f"another client's longest wait {with_it:.1f} ms with the program, {without_it:.1f} ms without it; " \
              f"the server held {held} times, the longest {longest_held} ms"
    assert not held, figures
    return figures


# --- starts racing a client that flips the window scale ---

def start_racing_flips(binary, what):
    """The program started as another client writes scale 0 and 1 in turn
    every 10 ms for 8 s, ending on 1."""
    with SettingsCase(binary, what, (1280, 800), SCALE_1) as case, RoundTrips(case.desktop) as trips:
        with PropertyFlips(case.desktop, [SCALE_0, SCALE_1], writes=800, every=0.01) as flips:
            case.start()
            wait_written(flips, trips, case, what)
        case.settle()
        answered(trips, what)
        case.check_island(1)


# --- floods ---

PAGE_ENDED = "webview: the page's web process "
ON_THE_SETTINGS = " on the desktop's settings"


def floods_of_writes(binary, what, stopped, floods=4, writes=10_000):
    """`floods` floods of `writes` as fast as the server takes them, scale 0
    and 1 in turn, ending on 1, each once the page is back from the last.
    `stopped`: the program is stopped over each, as a busy one is: it
    reads every write queued meanwhile at once."""
    with SettingsCase(binary, what, (1280, 800), SCALE_1) as case, RoundTrips(case.desktop) as trips:
        case.start()
        case.settle()

        def flood():
            if stopped:
                os.kill(case.run.proc.pid, signal.SIGSTOP)
            try:
                with PropertyFlips(case.desktop, [SCALE_0, SCALE_1], writes) as flips:
                    wait_written(flips, trips, case, what)
            finally:
                if stopped:
                    os.kill(case.run.proc.pid, signal.SIGCONT)

        for i in range(1, floods + 1):
            try:
                case.readable_again(flood, RELOADED_WITHIN + AFTER_A_FLOOD)
            except AssertionError as e:
                raise AssertionError(f"flood {i} of {floods}: {e}") from None
        case.check_island(1)
        log = case.log_lines()
        # Refused as read, or passed over unread and counted as refused.
        named = [line for line in log if line.startswith("window: ") and "refused" in line]
        assert named, "the log names no refusal after the floods; it ends: " + " / ".join(log[-6:])
        # An end the floods caused, not blamed on them, is the page's own:
        # loaded again at once, into the next write, and counted against
        # the page's allowance.
        ends = [line for line in log if line.startswith(PAGE_ENDED)]
        unblamed = [line for line in ends if ON_THE_SETTINGS not in line]
        assert not unblamed, f"the page's web process ended {len(unblamed)} times not on the settings: {unblamed[0]}"
        return f"{len(named)} lines of refusals, the first {named[0]!r}; the web process ended {len(ends)} times"


# --- the restarted manager on the old id ---

def restarted_manager_followed(binary, what):
    """The manager restarted on the old one's window id (the program stopped
    meanwhile) announcing window scale 0, then good settings, then 120 dpi."""
    with SettingsCase(binary, what, (1280, 800), SCALE_1) as case:
        case.start()
        case.settle()
        case.restart_daemon(SCALE_0)
        case.readable_again(lambda: case.announce(window_scale(1)))
        case.announce(font_dpi(120))
        island = Island(case.desktop, case.run)
        harness.wait_until(lambda: case.running() and island.window()[2:] == (900, 550), 30,
                           lambda: f"the window at 900x550 for 120 dpi; it is {island.window()[2:]}")
        case.check_island(1.25)


STARTS = [(f"start {i} of 20 racing window scale 0 and 1 written in turn", start_racing_flips) for i in range(1, 21)]

CASES = {
    "reads": [
        ("60 theme and font changes, 20 a second", reads_beside_a_desktop_without,
         [(theme_and_font(i), None) for i in range(60)], 20),
        ("window scale and font DPI changes", reads_beside_a_desktop_without, SCALE_AND_DPI),
    ],
    **{f"starts_{batch + 1}": STARTS[batch * 5:batch * 5 + 5] for batch in range(4)},
    "floods": [
        ("four floods of 10,000 writes of window scale 0 and 1 in turn", floods_of_writes, False),
        ("four floods of 10,000 writes of window scale 0 and 1 in turn, the program stopped over each",
         floods_of_writes, True),
    ],
    "restarted_manager": [("a manager restarted on the old one's window id", restarted_manager_followed)],
}


def test_the_display_is_answered_while_the_settings_change(binary):
    cases_side_by_side(binary, CASES)


if __name__ == "__main__":
    sys.exit(harness.main([test_the_display_is_answered_while_the_settings_change]))
