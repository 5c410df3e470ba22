"""The ways a change of scale can go besides the plain one, each on a desktop
of its own, side by side: down to the smallest zoom, the window unmapped by
the window manager while a change runs (once the window is covered, and the
moment the announcement lands, before the program has heard of either), a
window scale announced while the window is unmapped, a window scale that
goes 1 -> 3 -> 1, and the page's web process killed while a change runs.
Each change ends within a second of the page's drawing at the new scale, or
at once where nothing of the island is on the screen, never at the change's
time limit; nothing of the island stays on a desktop shown, and a window
shown again shows nothing until its new pill, centred, soon after its
return."""
import contextlib
import ctypes
import itertools
import os
import select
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
from xlib import CLIENT_MESSAGE, X, XEvent
from xsettings import XSettings, font_dpi, window_scale

# How long after the page has drawn itself at the new scale the window may
# show it: the change's steps take a few frames; its time limit is 5 s.
SHOWN_WITHIN = 1.0

# How long after the window's return the new pill may take to show: the
# view draws no frame while the window is unmapped, and the page none until
# the view has drawn its last, so the page draws at the new scale only once
# the window is back (within 0.9 s on an idle machine, up to 3.4 s on eight
# processors loaded 25 to 35 deep). A change that waits its time limit
# shows 5 s after, and says so in the log.
RETURN_WITHIN = 4.0

# How long after the desktop was asked for the island may stay on it: a
# picture already up when the window manager unmaps the window goes once
# the program has read the unmap, which a loaded machine delays (1.2 s with
# the whole suite starting).
CLEARED_WITHIN = 2.0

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

X.XGetSelectionOwner.restype = ctypes.c_ulong
X.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
PROPERTY_NOTIFY = 28
PROPERTY_CHANGE_MASK, SUBSTRUCTURE_MASKS = 1 << 22, (1 << 19) | (1 << 20)


class DesktopShower:
    """A small X client of the test's own that has the window manager show
    the desktop or show it no more, as `wmctrl -k` does, with no program's
    start in between: at a time the test knows, or the moment the settings
    manager's next announcement reaches the X server, as the program hears
    it too."""

    def __init__(self, desktop):
        self.d = X.XOpenDisplay(desktop.display.encode())
        assert self.d, "cannot open the test display"
        self.root = X.XDefaultRootWindow(self.d)
        self.showing = X.XInternAtom(self.d, b"_NET_SHOWING_DESKTOP", 0)
        manager = X.XGetSelectionOwner(self.d, X.XInternAtom(self.d, b"_XSETTINGS_S0", 0))
        assert manager, "no settings manager on the desktop"
        X.XSelectInput(self.d, manager, PROPERTY_CHANGE_MASK)
        X.XSync(self.d, 0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        X.XCloseDisplay(self.d)

    def show(self, on=True):
        """Asks for the desktop, or for it no more; returns the time the
        request went out."""
        sent = time.time()
        event = XEvent()
        event.xclient.type, event.xclient.send_event, event.xclient.window = CLIENT_MESSAGE, 1, self.root
        event.xclient.message_type, event.xclient.format = self.showing, 32
        event.xclient.data[0] = int(on)
        X.XSendEvent(self.d, self.root, 0, SUBSTRUCTURE_MASKS, ctypes.byref(event))
        X.XSync(self.d, 0)
        return sent

    def show_as_announced(self, announce):
        """Calls `announce`, and asks for the desktop once the announcement
        has reached the X server."""
        X.XSync(self.d, 1)  # the manager's earlier announcements are dropped unread
        announce()
        self._next_announcement()
        return self.show()

    def _next_announcement(self):
        event = XEvent()
        deadline = time.monotonic() + 30
        while True:
            while X.XPending(self.d):
                X.XNextEvent(self.d, ctypes.byref(event))
                if event.type == PROPERTY_NOTIFY:
                    return
            assert time.monotonic() < deadline, "the settings manager announced nothing"
            select.select([X.XConnectionNumber(self.d)], [], [], 0.05)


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
        self.shower = DesktopShower(self.desktop)
        return self

    def __exit__(self, *exc):
        self.shower.__exit__()
        self.run.stop()
        self.session.cleanup()

    def row(self, scale):
        """The screen row through the middle of the resting pill at `scale`."""
        return round((self.box["top"] + self.box["bottom"]) / 2 * scale)

    def pill_width(self, scale):
        return (self.box["right"] - self.box["left"]) * scale

    def watch(self, y):
        return RowWatch(self.desktop.display, 0, y, self.desktop.width, every=0.002)

    def show_desktop(self, on):
        """Returns the time the window manager was asked."""
        return self.shower.show(on)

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
            # The new pill itself on the row: a row that stood still for half
            # a second on a busy machine still showed the old picture over
            # the window while the page drew the change.
            def new_pill():
                return first_pill(pill_spans(watch.samples(), case.desktop.width), announced,
                                  case.pill_width(0.5), case.desktop.width / 2)

            harness.wait_until(lambda: case.shown() and case.island.window() == case.centred_place((360, 220))
                               and new_pill() and watch.still_for(0.5), 30,
                               lambda: f"{what}: the window shown at 360x220 (it is {case.island.window()}) "
                                       f"with the new pill on the row; the row's spans: "
                                       f"{runs_of(pill_spans(watch.samples(), case.desktop.width), announced)}")
        spans = pill_spans(watch.samples(), case.desktop.width)
        took = check_shown_soon_after_drawn(case, what, spans, announced, 0.5)
        case.check_not_cut_short(what)
        return f"{what}: the new pill on the screen {took:.2f} s after the announcement"


# Font DPI changes that a desktop shown during them meets, one after the
# other, each from where the last left the island: (dpi, the scale before,
# the scale after, the window's new size).
SHOWN_DURING = [(144, 1, 1.5, (1080, 660)), (96, 1.5, 1, (720, 440))]


@contextlib.contextmanager
def stopped(program):
    """The page's web process of `program` stopped (SIGSTOP) for the block."""
    web = harness.web_processes(program)
    assert len(web) == 1, web
    os.kill(web[0], signal.SIGSTOP)
    try:
        yield web[0]
    finally:
        with contextlib.suppress(ProcessLookupError):  # killed in the block
            os.kill(web[0], signal.SIGCONT)


def desktop_shown_during_changes(binary, rounds, as_announced):
    """`rounds` changes, each meeting the desktop shown: once the window is
    covered or, `as_announced`, the moment the announcement reaches the X
    server, before the program has heard of either. Nothing of the island
    is on the desktop from the moment it clears: neither the picture nor
    the old pill coming back for a frame."""
    with program_on(binary, font_dpi(96), window_manager=True) as case:
        shown = []
        for i, (dpi, before, after, size) in enumerate(itertools.islice(itertools.cycle(SHOWN_DURING), rounds)):
            what = f"{round(96 * before)} -> {dpi} dpi (change {i + 1}), the desktop shown during the change"
            with case.watch(case.row(before)) as watch:
                harness.wait_until(watch.samples, 30, f"{what}: the row read")
                if as_announced:
                    asked = case.shower.show_as_announced(lambda: case.settings.announce(font_dpi(dpi)))
                    harness.wait_until(lambda: case.map_state() != "IsViewable", 30, f"{what}: the window unmapped")
                else:
                    # Stopped, the web process cannot draw the change's end
                    # before the test has seen the window covered.
                    with stopped(case.run.proc.pid):
                        case.settings.announce(font_dpi(dpi))
                        harness.wait_until(lambda: opacity(case.desktop, case.wid) == 0, 30,
                                           f"{what}: the window covered")
                        asked = case.show_desktop(True)
                        harness.wait_until(lambda: case.map_state() != "IsViewable", 30, f"{what}: the window unmapped")

                def clear():
                    spans = pill_spans(watch.samples()[-1:], case.desktop.width)
                    return spans[0][1] is None and watch.still_for(0.5)

                harness.wait_until(lambda: case.place()[2:] == size and clear(), 30,
                                   lambda: f"{what}: the hidden window at {size} (it is {case.place()}), and the "
                                           "desktop clear; the row's spans: "
                                           f"{runs_of(pill_spans(watch.samples(), case.desktop.width), asked)}")
                spans = pill_spans(watch.samples(), case.desktop.width)
            # Until the window manager unmaps the window, the row shows the
            # old pill, in the window or in its picture.
            cleared = next((t for t, s in spans if t >= asked and s is None), None)
            assert cleared, f"{what}: the picture stayed on the desktop: {runs_of(spans, asked)}"
            drawn = [round(t - asked, 3) for t, s in spans if t >= cleared and s]
            assert not drawn, (f"{what}: something drawn on the desktop after it cleared (s after the desktop was "
                               f"asked for) {drawn[:5]}: {runs_of(spans, asked)}")
            assert cleared - asked < CLEARED_WITHIN, \
                f"{what}: the picture stayed on the desktop for {cleared - asked:.2f} s after the desktop was asked for"
            shown.append(f"clear {cleared - asked:.3f} s after asked, {check_back(case, what, size, after)}")
        return "; ".join(shown)


def desktop_shown_once_the_window_is_covered(binary):
    return desktop_shown_during_changes(binary, 1, as_announced=False)


def desktop_shown_as_the_announcement_lands(binary):
    """Repeated: the window manager unmaps the window before the change puts
    its picture up or after, and the program hears of the unmap later."""
    return desktop_shown_during_changes(binary, 6, as_announced=True)


def check_back(case, what, size, scale):
    """The desktop shown no more: the window comes back at `size`, with
    nothing on the row until its new pill, which shows within RETURN_WITHIN
    of the return, centred from its first frame; the change was never cut
    short."""
    centre, width = case.desktop.width / 2, case.pill_width(scale)
    with case.watch(case.row(scale)) as watch:
        harness.wait_until(watch.samples, 30, f"{what}: the row read")
        returned = case.show_desktop(False)
        harness.wait_until(lambda: first_pill(pill_spans(watch.samples(), case.desktop.width), returned, width, centre)
                           and watch.still_for(0.5) and case.map_state() == "IsViewable", 30,
                           lambda: f"{what}: the new pill back on the screen; the row's spans: "
                                   f"{runs_of(pill_spans(watch.samples(), case.desktop.width), returned)}")
        spans = pill_spans(watch.samples(), case.desktop.width)
    shown_at = first_pill(spans, returned, width, centre)[0]
    assert shown_at - returned < RETURN_WITHIN, (f"{what}: the new pill showed {shown_at - returned:.2f} s after the "
                                                f"window's return; the row's spans: {runs_of(spans, returned)}")
    before = [(round(t - returned, 3), s) for t, s in spans if returned <= t < shown_at and s]
    assert not before, f"{what}: drawn on the row before the new pill: {before[:5]}"
    check_shown_centred(case, what, spans, returned, size)
    case.check_not_cut_short(what)
    return f"the new pill back {shown_at - returned:.2f} s after the return"


def window_scale_while_unmapped(binary):
    with program_on(binary, window_scale(1), (1920, 1080), window_manager=True) as case:
        what = "window scale 1 -> 2 while the desktop is shown"
        size = (1440, 880)
        case.show_desktop(True)
        harness.wait_until(lambda: case.map_state() != "IsViewable", 30, f"{what}: the window unmapped")
        case.settings.announce(window_scale(2))
        harness.wait_until(lambda: case.place()[2:] == size, 30,
                           lambda: f"{what}: the hidden window at {size} (it is {case.place()})")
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
        with case.watch(case.row(1)) as watch:
            def span_now():
                return pill_spans(watch.samples()[-1:], case.desktop.width)[0][1]

            before = harness.wait_until(watch.samples, 30, "the row read") and span_now()
            # Stopped, the web process cannot draw the change's end before
            # it is killed. A loaded machine hears of the end late and
            # starts the page again slowly: the page loaded anew drew 5 to
            # 7 s after the announcement on two processors eight deep.
            with stopped(case.run.proc.pid) as victim:
                announced = time.time()
                case.settings.announce(window_scale(2))
                harness.wait_until(lambda: opacity(case.desktop, case.wid) == 0, 30, f"{what}: the window covered")
                os.kill(victim, signal.SIGKILL)
            harness.wait_until(lambda: case.shown() and len(case.laid_out(announced)) and
                               span_now() != before and watch.still_for(0.5), 60,
                               lambda: f"{what}: the window shown again with the page loaded anew; the row's spans: "
                                       f"{runs_of(pill_spans(watch.samples(), case.desktop.width), announced)}")
        spans = pill_spans(watch.samples(), case.desktop.width)
        changed = next(((t, s) for t, s in spans if t >= announced and s != before), None)
        assert changed, f"{what}: the row never changed: {runs_of(spans, announced)}"
        assert changed[1], f"{what}: the row went empty at {changed[0] - announced:.2f} s: {runs_of(spans, announced)}"
        # A page loaded anew may draw its first frames before its load
        # event, which a loaded machine puts off for seconds: no time of
        # the page's first frame to measure the window's return against.
        # Waiting for the page, the change must not have run into its limit.
        case.check_not_cut_short(what)
        return f"{what}: shown {changed[0] - announced:.2f} s after the announcement"


CASES = [down_to_the_smallest_zoom, desktop_shown_once_the_window_is_covered, desktop_shown_as_the_announcement_lands,
         window_scale_while_unmapped, window_scale_one_three_one, web_process_killed_during_a_change]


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
