"""The ways a change of scale can go besides the plain one, each on a desktop
of its own, side by side: down to the smallest zoom, the window unmapped by
the window manager while a change runs, a window scale announced while the
window is unmapped, a window scale that goes 1 -> 3 -> 1, and the page's web
process killed while a change runs. Each change ends within a second of the
page's drawing at the new scale, or at once where nothing of the island is
on the screen, never at the change's time limit, and the window shows
centred the moment it shows again."""
import contextlib
import os
import signal
import subprocess
import sys
import threading
import time

import harness
from row_watch import RowWatch
from test_font_dpi_change import pill_spans, runs_of
from test_scale import TITLE, Island, start
from test_scale_change_meets import CUT_SHORT, opacity, xwininfo
from xsettings import XSettings, font_dpi, window_scale

# How long after the page has drawn itself at the new scale the window may
# show it: the change's steps take a few frames; its time limit is 5 s.
SHOWN_WITHIN = 1.0

# The page reports each frame it draws after its layout's size or its
# device pixel ratio changed, and the first after each load: what the
# change waits for, timed by the page.
SCRIPT = harness.ISLAND_MODES_SCRIPT + r"""
(() => {
  const tell = (why) => requestAnimationFrame(() =>
    report('laid-out', { why, width: innerWidth, ratio: devicePixelRatio }));
  const watch_ratio = () => matchMedia(`(resolution: ${devicePixelRatio}dppx)`)
    .addEventListener('change', () => { tell('ratio'); watch_ratio(); }, { once: true });
  addEventListener('resize', () => tell('resize'));
  addEventListener('load', () => { tell('load'); watch_ratio(); });
})();
"""


@contextlib.contextmanager
def program_on(binary, settings, screen=(1280, 800), window_manager=False):
    """The program at rest on a desktop of its own that starts with `settings`."""
    with harness.Desktop(*screen, window_manager=window_manager) as desktop, \
            XSettings(desktop, settings) as announcer, Case(binary, desktop, announcer) as case:
        yield case


class Case:
    """The program on a desktop, the pointer away from the island, and what
    the test reads of it."""

    def __init__(self, binary, desktop, settings):
        self.binary, self.desktop, self.settings = binary, desktop, settings
        self.session = harness.Session(binary, desktop)
        self.env = dict(os.environ, DISPLAY=desktop.display)

    def __enter__(self):
        self.run = self.session.start(SCRIPT)
        self.run.wait_message("up")
        harness.wait_until(lambda: any(m["mode"] == "activity" for m in harness.island_modes(self.run)), 60,
                           "the start-up card")
        self.box = harness.wait_island_rest(self.run)
        self.island = Island(self.desktop, self.run)
        self.wid = self.desktop.window_id(TITLE)
        subprocess.run(["xdotool", "mousemove", str(self.desktop.width - 5), str(self.desktop.height - 5)],
                       env=self.env, check=True)
        return self

    def __exit__(self, *exc):
        self.run.stop()
        self.session.cleanup()

    def row(self, scale):
        """The screen row through the middle of the resting pill at `scale`."""
        return round((self.box["top"] + self.box["bottom"]) / 2 * scale)

    def pill_width(self, scale):
        return (self.box["right"] - self.box["left"]) * scale

    def watch(self, y):
        return RowWatch(self.desktop.display, 0, y, self.desktop.width, every=0.002)

    def wmctrl_show_desktop(self, on):
        subprocess.run(["wmctrl", "-k", "on" if on else "off"], env=self.env, check=True)

    def map_state(self):
        return xwininfo(self.desktop, self.wid)[0]

    def place(self):
        """(x, y, width, height) of the window, mapped or not."""
        return xwininfo(self.desktop, self.wid)[1]

    def shown(self):
        return self.map_state() == "IsViewable" and opacity(self.desktop, self.wid) is None

    def centred_place(self, size):
        return ((self.desktop.width - size[0]) // 2, 0, *size)

    def laid_out(self, since):
        """The times the page reported drawing at a new size or ratio, or
        after a load, since `since`."""
        return [m["at"] / 1000 for m in self.run.messages() if m.get("kind") == "laid-out" and m["at"] / 1000 >= since]

    def check_not_cut_short(self, what):
        assert CUT_SHORT not in self.session.log_text(), f"{what}: the change waited for its time limit"


def first_pill(spans, since, width, centre):
    """The first (time, span) at or after `since` showing a pill `width` px
    wide (within 2) and centred on `centre`."""
    return next(((t, s) for t, s in spans if t >= since and s and abs(s[1] + 1 - s[0] - width) <= 2
                 and abs((s[0] + s[1] + 1) / 2 - centre) <= 1.5), None)


def check_shown_soon_after_drawn(case, what, spans, announced, scale):
    """The new pill on the screen within SHOWN_WITHIN of the page's last
    drawing at the new size before it; nothing but a pill, old or new, on
    the row from the announcement on. Returns the seconds it took."""
    centre = case.desktop.width / 2
    shown_at = first_pill(spans, announced, case.pill_width(scale), centre)
    assert shown_at, f"{what}: the new pill never showed; the row's spans: {runs_of(spans, announced)}"
    empty = [round(t - announced, 3) for t, s in spans if announced <= t < shown_at[0] and s is None]
    assert not empty, (f"{what}: the row was empty (s after the announcement) {empty[:3]}...{empty[-3:]}; "
                       f"the row's spans: {runs_of(spans, announced)}")
    drawn = [t for t in case.laid_out(announced) if t <= shown_at[0]]
    drawn_at = drawn[-1] if drawn else announced
    late = shown_at[0] - drawn_at
    assert late < SHOWN_WITHIN, (f"{what}: the new pill showed {late:.2f} s after the page drew at the new size "
                                 f"({drawn_at - announced:.2f} s after the announcement); "
                                 f"the row's spans: {runs_of(spans, announced)}")
    return shown_at[0] - announced


def check_shown_centred(case, what, spans, since, size):
    """Every drawn frame on the row from `since` centred, the first one
    included, and the window there."""
    centre = case.desktop.width / 2
    off = [(round(t - since, 3), s) for t, s in spans if t >= since and s and abs((s[0] + s[1] + 1) / 2 - centre) > 1.5]
    assert not off, f"{what}: frames off the centre after the window came back: {off[:5]}"
    place = case.place()
    assert place == case.centred_place(size), f"{what}: shown at {place}, not {case.centred_place(size)}"


def down_to_the_smallest_zoom(binary):
    with program_on(binary, font_dpi(96)) as case:
        what = "96 -> 48 dpi"
        with case.watch(case.row(0.5)) as watch:
            announced = time.time()
            case.settings.announce(font_dpi(48))
            harness.wait_until(lambda: case.shown() and case.island.window() == case.centred_place((360, 220))
                               and watch.still_for(0.5), 30,
                               lambda: f"{what}: the window shown at 360x220 (it is {case.island.window()})")
        spans = pill_spans(watch.samples(), case.desktop.width)
        took = check_shown_soon_after_drawn(case, what, spans, announced, 0.5)
        case.check_not_cut_short(what)
        return f"{what}: the new pill on the screen {took:.2f} s after the announcement"


def unmapped_by_the_window_manager_during_a_change(binary):
    with program_on(binary, font_dpi(96), window_manager=True) as case:
        what = "96 -> 144 dpi, the desktop shown during the change"
        size = (1080, 660)
        with case.watch(case.row(1)) as watch:
            case.settings.announce(font_dpi(144))
            harness.wait_until(lambda: opacity(case.desktop, case.wid) == 0, 30, f"{what}: the window covered")
            case.wmctrl_show_desktop(True)
            unmapped = harness.wait_until(lambda: case.map_state() != "IsViewable" and time.time(), 30,
                                          f"{what}: the window unmapped")
            harness.wait_until(lambda: case.place()[2:] == size and watch.still_for(0.5), 30,
                               lambda: f"{what}: the hidden window at {size} (it is {case.place()}), and the row still")
            spans = pill_spans(watch.samples(), case.desktop.width)
        cleared = next((t for t, s in spans if t >= unmapped and s is None), None)
        assert cleared, f"{what}: the picture stayed on the desktop: {runs_of(spans, unmapped)}"
        assert all(s is None for t, s in spans if t >= cleared), \
            f"{what}: something drawn on the desktop after it cleared: {runs_of(spans, unmapped)}"
        assert cleared - unmapped < SHOWN_WITHIN, \
            f"{what}: the picture stayed on the desktop for {cleared - unmapped:.2f} s after the window was unmapped"
        case.check_not_cut_short(what)
        shown = check_back(case, what, size, 1.5)
        return f"{what}: the desktop clear {cleared - unmapped:.2f} s after the unmap; {shown}"


def check_back(case, what, size, scale):
    """The desktop shown no more: the window comes back at `size`, centred
    from its first frame."""
    with case.watch(case.row(scale)) as watch:
        returned = time.time()
        case.wmctrl_show_desktop(False)
        harness.wait_until(lambda: case.map_state() == "IsViewable" and watch.still_for(0.5), 30,
                           f"{what}: the window back and the row still")
        spans = pill_spans(watch.samples(), case.desktop.width)
    check_shown_centred(case, what, spans, returned, size)
    return "back centred"


def window_scale_while_unmapped(binary):
    with program_on(binary, window_scale(1), (1920, 1080), window_manager=True) as case:
        what = "window scale 1 -> 2 while the desktop is shown"
        size = (1440, 880)
        case.wmctrl_show_desktop(True)
        harness.wait_until(lambda: case.map_state() != "IsViewable", 30, f"{what}: the window unmapped")
        case.settings.announce(window_scale(2))
        harness.wait_until(lambda: case.place()[2:] == size, 30,
                           lambda: f"{what}: the hidden window at {size} (it is {case.place()})")
        case.check_not_cut_short(what)
        return f"{what}: {check_back(case, what, size, 2)}"


def window_scale_one_three_one(binary):
    with program_on(binary, window_scale(1), (1920, 1080)) as case:
        what = "window scale 1 -> 3 -> 1"
        start_place = case.island.window()
        case.settings.announce(window_scale(3))
        harness.wait_until(lambda: case.shown() and case.island.window()[2] != start_place[2], 30,
                           f"{what}: the window shown at scale 3")
        case.settings.announce(window_scale(1))
        # The place the window shows at first, before anything else moves it.
        first = harness.wait_until(lambda: (lambda place: place[2:] == start_place[2:] and case.shown() and place)(
            case.place()), 30, f"{what}: the window shown at its scale 1 size again")
        assert first == start_place, f"{what}: back at scale 1 the window shows at {first}, not {start_place}"
        case.check_not_cut_short(what)
        return f"{what}: back at {first}"


def web_process_killed_during_a_change(binary):
    with program_on(binary, window_scale(1), (1920, 1080)) as case:
        what = "window scale 1 -> 2, the web process killed during the change"
        victims = harness.web_processes(case.run.proc.pid)
        assert len(victims) == 1, victims
        with case.watch(case.row(1)) as watch:
            harness.wait_until(watch.samples, 30, "the row read")
            announced = time.time()
            case.settings.announce(window_scale(2))
            harness.wait_until(lambda: opacity(case.desktop, case.wid) == 0, 30, f"{what}: the window covered")
            os.kill(victims[0], signal.SIGKILL)
            harness.wait_until(lambda: case.shown() and len(case.laid_out(announced)) and watch.still_for(0.5), 60,
                               f"{what}: the window shown again with the page loaded anew")
        spans = pill_spans(watch.samples(), case.desktop.width)
        before = spans[0][1]
        changed = next(((t, s) for t, s in spans if t >= announced and s != before), None)
        assert changed, f"{what}: the row never changed: {runs_of(spans, announced)}"
        assert changed[1], f"{what}: the row went empty at {changed[0] - announced:.2f} s: {runs_of(spans, announced)}"
        drawn = [t for t in case.laid_out(announced) if t <= changed[0]]
        late = changed[0] - (drawn[-1] if drawn else announced)
        assert late < SHOWN_WITHIN, (f"{what}: the window showed {late:.2f} s after the page loaded anew drew; "
                                     f"the row's spans: {runs_of(spans, announced)}")
        case.check_not_cut_short(what)
        return f"{what}: shown {changed[0] - announced:.2f} s after the announcement"


CASES = [down_to_the_smallest_zoom, unmapped_by_the_window_manager_during_a_change, window_scale_while_unmapped,
         window_scale_one_three_one, web_process_killed_during_a_change]


def test_each_path_of_a_change_ends_promptly(binary):
    """The cases side by side, each on its own desktop (those named after the
    binary, where any are); every failure named."""
    results = {}

    def run(case):
        try:
            results[case.__name__] = ("ok", case(binary))
        except Exception as e:  # each case's failure is reported with the rest
            results[case.__name__] = ("FAIL", str(e))

    chosen = [case for case in CASES if not sys.argv[2:] or case.__name__ in sys.argv[2:]]
    threads = [threading.Thread(target=run, args=(case,)) for case in chosen]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, (state, text) in results.items():
        print(f"{state} {name}: {text}")
    failed = [f"{name}: {text}" for name, (state, text) in results.items() if state != "ok"]
    assert not failed, "\n".join(failed)


if __name__ == "__main__":
    sys.exit(harness.main([test_each_path_of_a_change_ends_promptly]))
