"""The island when the desktop announces another scale while the program
runs, as a settings daemon does on a change of scale: a font resolution
(XSETTINGS' Xft/DPI) or a window scale (Gdk/WindowScalingFactor, with the
resolutions that go with it). The window takes its new size around the same
centre, every frame while the change lands shows the pill centred and none
the old picture over the new pill, and the pill then looks as a fresh start
at that scale draws it, without being touched.

    test_font_dpi_change.py BINARY [plain|openbox|scale2|window_scale_plain|window_scale_openbox]

"plain" without a window manager, "openbox" under that one, "scale2" with
GDK_SCALE=2 and GDK_DPI_SCALE=0.5 from Xft.dpi 192 (a HiDPI desktop's usual
setting); the window_scale desktops go 1 -> 2 -> 1 through the window scale.
With ZARVEL_E2E_SHOTS set to a folder, the resting pill and the open panel
after each announcement are saved there."""
import functools
import sys
import time

import harness
from row_watch import RowWatch
from test_scale import Island, drawn_ends, drawn_span, shot, start, xdotool
from xsettings import XSettings, font_dpi, window_scale


def dpi_step(dpi):
    """(name, settings, physical px per CSS px) of a font resolution: the DPI
    over 96 on each desktop here (GDK_SCALE times GDK_DPI_SCALE is 1)."""
    return f"{dpi} dpi", font_dpi(dpi), dpi / 96


def scale_step(factor):
    return f"window scale {factor}", window_scale(factor), factor


# Each desktop: its screen, window manager, environment, and the settings it
# starts with and announces after, in turn. The screens leave the window at
# the largest scale inside its monitor.
DESKTOPS = {
    "plain": dict(screen=(1280, 800), window_manager=False, env={},
                  steps=[dpi_step(d) for d in (96, 144, 120, 96, 144, 96)]),
    "openbox": dict(screen=(1280, 800), window_manager=True, env={},
                    steps=[dpi_step(d) for d in (96, 144, 120, 96, 144, 96)]),
    "scale2": dict(screen=(2560, 1440), window_manager=False, env={"GDK_SCALE": "2", "GDK_DPI_SCALE": "0.5"},
                   steps=[dpi_step(d) for d in (192, 240, 192)]),
    "window_scale_plain": dict(screen=(1920, 1080), window_manager=False, env={},
                               steps=[scale_step(f) for f in (1, 2, 1)]),
    "window_scale_openbox": dict(screen=(1920, 1080), window_manager=True, env={},
                                 steps=[scale_step(f) for f in (1, 2, 1)]),
}
DESKTOP = sys.argv[2] if len(sys.argv) > 2 else "plain"
FRESH, CHANGES = "the fresh starts", "the changes"


def outline(shot_, rows):
    """The leftmost and rightmost drawn pixel of each of the screen's top
    `rows` rows: the pill's outline, its shoulders included."""
    return [drawn_span(shot_, y) for y in range(rows)]


def settled_outline(desktop, island, scale):
    """The resting pill's outline once the screen shows the pill at rest and
    two screenshots in a row agree on it."""
    island.wait_pill_on_screen(scale)
    rows = round(32 * scale)
    previous = [None]

    def same():
        now = outline(desktop.screenshot(), rows)
        ok = now == previous[0] and all(now)
        previous[0] = now
        return now if ok else None

    return harness.wait_until(same, 60, "the pill's outline to settle", interval=0.3)


def fresh_outline(binary, settings, scale, kind):
    """The resting pill's outline as a fresh start with `settings` draws it."""
    with harness.Desktop(*kind["screen"]) as desktop, XSettings(desktop, settings):
        session = harness.Session(binary, desktop)
        run = start(desktop, session, kind["env"])
        try:
            return settled_outline(desktop, Island(desktop, run), scale)
        finally:
            run.stop()
            session.cleanup()


def pill_spans(samples, width):
    """The leftmost and rightmost drawn pixel of each watched row; None for
    a row with nothing drawn. Rows repeat: each one is read once."""
    seen = {}
    for _, row in samples:
        if row not in seen:
            seen[row] = drawn_ends(row[:4 * width], 4, (2, 1, 0))  # four bytes a pixel, blue first
    return [(taken, seen[row]) for taken, row in samples]


def runs_of(spans, since):
    """Each run of one drawn span, as (s after `since` it began, span, readings)."""
    runs = []
    for taken, span in spans:
        if runs and runs[-1][1] == span:
            runs[-1][2] += 1
        else:
            runs.append([round(taken - since, 3), span, 1])
    return [tuple(r) for r in runs]


def both_pictures(samples, width, announced):
    """The readings of a watched row from `announced` on that show the old
    picture and the new together, as (s after `announced`, drawn span):
    something drawn beyond the old pill's span while, where the last reading
    before `announced` and the last of all differ within that span, the old
    one's pixels stand. A row that reads the same there before and after
    shows no such frame: nothing on it tells the pictures apart."""
    old = [row for taken, row in samples if taken < announced][-1]
    new = samples[-1][1]
    left, right = drawn_ends(old[:4 * width], 4, (2, 1, 0))
    differ = [4 * i for i in range(left, right + 1) if old[4 * i:4 * i + 4] != new[4 * i:4 * i + 4]]
    seen = {}
    for row, (taken, span) in zip((row for _, row in samples), pill_spans(samples, width)):
        if taken < announced or row in seen:
            continue
        beyond = span is not None and (span[0] < left or span[1] > right)
        stands = sum(row[i:i + 4] == old[i:i + 4] for i in differ)
        seen[row] = (round(taken - announced, 3), span) if beyond and 2 * stands > len(differ) else None
    return [found for found in seen.values() if found]


def follow_changes(binary, kind, where):
    """The program started at the first step's settings and each of the
    others announced in turn, checked; its own resting outline at the start
    and, for each announcement, (what, step's name, the resting outline)."""
    (first, first_settings, first_scale), steps = kind["steps"][0], kind["steps"][1:]
    outlines = []
    with harness.Desktop(*kind["screen"], window_manager=kind["window_manager"]) as desktop, \
            XSettings(desktop, first_settings) as settings:
        session = harness.Session(binary, desktop)
        run = start(desktop, session, kind["env"])
        try:
            island = Island(desktop, run)
            xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
            pill = island.check_pill(f"{first}, {where}", first_scale, None)
            height = (pill[3] - pill[1]) / first_scale
            own = settled_outline(desktop, island, first_scale)
            # A row through the pill at every scale here, through its
            # middle at the first: what tells the old picture from the new.
            middle = (pill[1] + pill[3]) // 2
            for (before, _, _), (name, announced_settings, scale) in zip(kind["steps"], steps):
                what = f"{before} -> {name}, {where}"
                size = (round(720 * scale), round(440 * scale))
                place = ((desktop.width - size[0]) // 2, 0, *size)
                # Two seconds of frames at least, and on until the window has
                # its new size and place and the row has stood still for half
                # a second.
                with RowWatch(desktop.display, 0, middle, desktop.width, every=0.002) as watch:
                    harness.wait_until(watch.samples, 30, f"{what}: the row read")
                    announced = time.time()
                    settings.announce(announced_settings)
                    harness.wait_until(lambda: time.time() - announced > 2 and island.window() == place
                                       and watch.still_for(0.5), 30,
                                       lambda: f"{what}: the window at {place} (it is at {island.window()}), "
                                               f"and the row still")
                spans = pill_spans(watch.samples(), desktop.width)
                off = [(round(taken - announced, 3), span) for taken, span in spans
                       if span is None or abs((span[0] + span[1] + 1) / 2 - desktop.width / 2) > 3]
                assert not off, (f"{what}: frames without the pill centred (s after, drawn span): {off[:5]}; "
                                 f"the row's spans in turn: {runs_of(spans, announced)}; "
                                 f"the window is at {island.window()}")
                both = both_pictures(watch.samples(), desktop.width, announced)
                assert not both, (f"{what}: frames with the old picture over the new pill (s after, drawn span): "
                                  f"{both[:5]}; the row's spans in turn: {runs_of(spans, announced)}")
                outlines.append((what, name, settled_outline(desktop, island, scale)))
                shot(desktop, what, "resting")
                island.check_panel(what, scale, island.check_pill(what, scale, height))
            return own, outlines
        finally:
            run.stop()
            session.cleanup()


def test_the_island_follows_a_change_of_scale(binary):
    """Announced while the program runs, up and down, a new scale gives the
    window its new size around the same centre, and the pill is drawn as a
    fresh start at that scale draws it, without being touched; while the
    change lands, every frame shows the pill centred on the screen, and
    none the old picture over the new pill. The fresh starts run beside the
    changes, each on a desktop of its own."""
    kind = DESKTOPS[DESKTOP]
    where = {"plain": "without a window manager", "openbox": "under openbox", "scale2": "at GDK_SCALE=2",
             "window_scale_plain": "without a window manager", "window_scale_openbox": "under openbox"}[DESKTOP]
    first, steps = kind["steps"][0][0], kind["steps"][1:]
    # The fresh starts one after another: two programs at a time at most.
    found = harness.side_by_side({
        FRESH: lambda: {name: fresh_outline(binary, settings, scale, kind) for name, settings, scale in steps
                        if name != first},
        CHANGES: functools.partial(follow_changes, binary, kind, where)})
    references = found[FRESH]
    # The start's own outline stands for a fresh one at its settings.
    references[first], outlines = found[CHANGES]
    for what, name, drawn in outlines:
        rows = [y for y, (a, b) in enumerate(zip(drawn, references[name]))
                if abs(a[0] - b[0]) > 1 or abs(a[1] - b[1]) > 1]
        assert not rows, (f"{what}: the pill's outline differs from a fresh start's in rows {rows}: "
                          f"{[(drawn[y], references[name][y]) for y in rows[:4]]}")


if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_follows_a_change_of_scale]))
