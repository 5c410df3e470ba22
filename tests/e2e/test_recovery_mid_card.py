"""The real program when its page's web process is killed while the
start-up card comes in: the page loaded again shows its island. A new web
process numbers its buffers as the ended one did, and the view could go on
showing the ended process's frames (an empty one among them) in place of
the new process's, the window blank for good.

Several starts, a few side by side, each killed at another moment of the
card's first second: a start left blank shows at only some moments."""
import concurrent.futures
import os
import signal
import sys
import time

import harness
from settings_case import SettingsCase
from test_scale import Island, drawn_span
from xsettings_property import SCALE, integer, settings_property, string

SETTINGS = settings_property(integer(SCALE, 1), integer("Xft/DPI", 98304), string("Net/ThemeName", "Adwaita"),
                             string("Gtk/FontName", "Sans 10"))
STARTS = 8
SIDE_BY_SIDE = 4
# How long the page loaded again and at rest may take to show its island: a
# blank view stays blank, so the bound only keeps a failing run short.
SHOWN_WITHIN = 15


def killed_mid_card(binary, at):
    """None when the page loaded again after a kill `at` s into the card
    shows its island, else what the screen showed."""
    what = f"the web process killed {at:.2f} s into the start-up card"
    with SettingsCase(binary, what, (1280, 800), SETTINGS) as case:
        case.start()
        harness.wait_until(lambda: case.running() and any(m["mode"] == "activity"
                                                          for m in harness.island_modes(case.run)),
                           60, "the start-up card")
        time.sleep(at)  # a moment of the card, not a wait for a state
        web = harness.web_processes(case.run.proc.pid)
        assert len(web) == 1, f"{what}: web processes {web}"
        os.kill(web[0], signal.SIGKILL)
        harness.wait_until(lambda: case.running() and case.page_up() not in (None, web[0]), 60,
                           f"{what}: the page loaded again")
        harness.wait_island_rest(case.run)
        island = Island(case.desktop, case.run)
        wx, wy, ww, wh = island.window()

        def drawn():
            shot = case.desktop.screenshot()
            return any(drawn_span(shot, y) for y in range(wy, wy + 40))
        try:
            harness.wait_until(drawn, SHOWN_WITHIN, "the island drawn", interval=0.25)
        except AssertionError:
            return f"{what}: the window {ww}x{wh} at {wx},{wy} blank {SHOWN_WITHIN} s after the page came to rest"
        return None


def test_the_page_loaded_again_shows_its_island(binary):
    moments = [(i + 0.5) / STARTS for i in range(STARTS)]
    with concurrent.futures.ThreadPoolExecutor(SIDE_BY_SIDE) as pool:
        blank = [b for b in pool.map(lambda at: killed_mid_card(binary, at), moments) if b]
    assert not blank, f"{len(blank)} of {STARTS} starts left blank:\n" + "\n".join(blank)


if __name__ == "__main__":
    sys.exit(harness.main([test_the_page_loaded_again_shows_its_island]))
