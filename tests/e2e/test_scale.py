"""The island at the desktop's scale. Many desktops scale through the font
resolution (Xft.dpi 120 for 125 %, 144 for 150 %), and the web view zooms
the page by it: the pill must come out at dpi/96 times its size at 96 dpi,
centred, with its input area on what is drawn, and the panel opened by
hovering drawn whole inside the window; GDK_SCALE=2 with GDK_DPI_SCALE=0.5
draws it at its 96-dpi size in physical px, and GDK_SCALE=3 on a screen
2560 px wide three times that, centred to the px. (test_font_dpi_change.py:
a resolution announced while the program runs.)

With ZARVEL_E2E_SHOTS set to a folder, the resting pill and the open panel
of each case are saved there."""
import functools
import os
import subprocess
import sys

import harness

TITLE = "zarvel notch"

# A pixel this far from the wallpaper in some channel is drawn: the pill's
# body, not the faint edge of its shadow.
DRAWN = 60


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


def shot(desktop, what, step):
    folder = os.environ.get("ZARVEL_E2E_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        name = "".join(c if c.isalnum() else "-" for c in what)
        desktop.save_screenshot(os.path.join(folder, f"{name}-{step}.png"))


def drawn_box(shot_, area):
    """The box (left, top, right, bottom; right and bottom exclusive) of the
    drawn pixels within area (x, y, width, height), or None."""
    ax, ay, aw, ah = area
    width, height, pixels = shot_
    x0, x1 = max(ax, 0), min(ax + aw, width)
    if x0 >= x1:
        return None
    left = top = right = bottom = None
    for y in range(max(ay, 0), min(ay + ah, height)):
        ends = drawn_ends(pixels[(y * width + x0) * 3:(y * width + x1) * 3])
        if ends is None:
            continue
        left = x0 + ends[0] if left is None else min(left, x0 + ends[0])
        right = x0 + ends[1] + 1 if right is None else max(right, x0 + ends[1] + 1)
        top = y if top is None else top
        bottom = y + 1
    return None if left is None else (left, top, right, bottom)


def settled_box(desktop, area):
    """The drawn box once two screenshots in a row agree on it."""
    previous = [None]

    def same():
        box = drawn_box(desktop.screenshot(), area)
        ok = box is not None and box == previous[0]
        previous[0] = box
        return box if ok else None

    return harness.wait_until(same, 60, "the drawing to settle", interval=0.3)


def drawn_pixel(p):
    return any(abs(c - w) > DRAWN for c, w in zip(p, harness.WALLPAPER))


# For each of red, green and blue: 1 for a value drawn_pixel counts as drawn.
DRAWN_TABLES = [bytes(int(abs(c - w) > DRAWN) for c in range(256)) for w in harness.WALLPAPER]


def drawn_mask(pixels, step=3, offsets=(0, 1, 2)):
    """A byte for each pixel of `pixels` (`step` bytes each, red, green and
    blue at `offsets`): 1 where drawn_pixel holds, else 0. Worked out a
    channel at a time in C: pixel by pixel in Python, one screen took
    seconds, a panel check several screens."""
    count = len(pixels) // step
    mask = 0
    for offset, table in zip(offsets, DRAWN_TABLES):
        mask |= int.from_bytes(pixels[offset::step][:count].translate(table), "big")
    return mask.to_bytes(count, "big")


def drawn_ends(pixels, step=3, offsets=(0, 1, 2)):
    """The first and last drawn pixel of a run of `pixels` (as drawn_mask
    reads them), or None."""
    mask = drawn_mask(pixels, step, offsets)
    first = mask.find(1)
    return None if first < 0 else (first, mask.rfind(1))


def drawn_span(shot_, y):
    """The leftmost and rightmost drawn pixel of row `y`, or None."""
    width = shot_[0]
    return drawn_ends(shot_[2][y * width * 3:(y + 1) * width * 3])


class Island:
    """The program's window and what it draws on the desktop."""

    def __init__(self, desktop, run):
        self.desktop, self.run = desktop, run

    def window(self):
        return self.desktop.window_geometry(TITLE)

    def wait_centred(self, what, size):
        """Waits for the window at `size` (screen px), centred at the top of
        the screen."""
        place = ((self.desktop.width - size[0]) // 2, 0, *size)
        harness.wait_until(lambda: self.window() == place, 30,
                           lambda: f"{what}: the window at {place} (it is at {self.window()})")

    def wait_pill_on_screen(self, scale):
        """Waits until the screen shows the resting pill that the page
        reports. A loaded machine can leave a card's last frame on the
        screen for seconds after the page has come to rest, long enough to
        look settled."""
        self.wait_on_screen(harness.wait_island_rest(self.run), scale, "the resting pill")

    def wait_on_screen(self, box, scale, what):
        """Waits until the screen shows the island's `box` (a "box" report):
        the row through its middle drawn across its width."""
        _, wy, _, _ = self.window()
        y = wy + round((box["top"] + box["bottom"]) / 2 * scale)
        want = (box["right"] - box["left"]) * scale
        drawn = [None]

        def shows():
            drawn[0] = drawn_span(self.desktop.screenshot(), y)
            return drawn[0] and abs(drawn[0][1] + 1 - drawn[0][0] - want) <= 2

        harness.wait_until(shows, 60, lambda: f"the screen to show {what}, {want:.0f} px wide in row {y} "
                                              f"(drawn there: {drawn[0]})", interval=0.3)

    def resting_pill(self, scale):
        self.wait_pill_on_screen(scale)
        wx, wy, ww, wh = self.window()
        return settled_box(self.desktop, (wx, wy, ww, wh // 3))

    def input_area(self):
        """The union of the window's input shape, in screen px; None while it
        has none (a page loaded anew draws before the host has its island's
        box)."""
        wx, wy, _, _ = self.window()
        rects = harness.input_shape(self.desktop.display, self.desktop.window_id(TITLE))
        if not rects:
            return None
        return (wx + min(x for x, _, _, _ in rects), wy + min(y for _, y, _, _ in rects),
                wx + max(x + w for x, _, w, _ in rects), wy + max(y + h for _, y, _, h in rects))

    def check_pill(self, what, scale, reference_height):
        """The resting pill centred, `scale` times the 96-dpi height, its
        input area on it; returns the pill's box."""
        wx, _, ww, _ = self.window()
        pill = self.resting_pill(scale)
        left, top, right, bottom = pill
        centre = (left + right) / 2
        assert abs(centre - (wx + ww / 2)) <= 1.5, f"{what}: the pill {pill} is not centred in the window at {wx}+{ww}"
        assert abs(centre - self.desktop.width / 2) <= 1.5, f"{what}: the pill {pill} is off the screen's centre"
        if reference_height:
            check_height(what, pill, scale, reference_height)
        # The input area covers the pill, and reaches past it by its margins
        # (2 CSS px, 4 above) and a px of rounding, not further.
        slack = 4 * scale + 2

        def fits():
            area = self.input_area()
            if not area:
                return False
            il, it, ir, ib = area
            return il <= left and it <= top and ir >= right and ib >= bottom and \
                left - il <= slack and ir - right <= slack and ib - bottom <= slack

        harness.wait_until(fits, 30,
                           lambda: f"{what}: an input area on the pill {pill} (it is {self.input_area()})")
        return pill

    def check_panel(self, what, scale, pill):
        """Hovering the pill opens the panel, drawn whole inside the window."""
        seen = len(harness.island_modes(self.run))
        reports = len(self.run.messages())
        xdotool(self.desktop, "mousemove", (pill[0] + pill[2]) // 2, (pill[1] + pill[3]) // 2)
        harness.wait_island_mode(self.run, "expanded", seen)
        # The panel's frames grow it for most of a second, and the screen may
        # hold one of them still for longer than the settling below takes.
        opened = harness.wait_until(
            lambda: next((m for m in self.run.messages()[reports:] if m.get("kind") == "box"
                          and m["mode"] == "expanded"), None), 30, f"{what}: the open panel's box report")
        self.wait_on_screen(opened, scale, "the open panel")
        wx, wy, ww, wh = self.window()
        # The whole screen: a panel cut off at the window's edge shows as a
        # box that ends there.
        panel = settled_box(self.desktop, (0, 0, self.desktop.width, self.desktop.height))
        left, top, right, bottom = panel
        assert wx < left and right < wx + ww and bottom < wy + wh, \
            f"{what}: the panel {panel} is not inside the window {(wx, wy, ww, wh)}"
        # The panel is 640 CSS px wide with its shoulders of 14 on each side.
        assert right - left >= 640 * scale, f"{what}: the panel {panel} is narrower than {640 * scale} px"
        shot(self.desktop, what, "panel")
        seen = len(harness.island_modes(self.run))
        xdotool(self.desktop, "mousemove", self.desktop.width - 5, self.desktop.height - 5)
        harness.wait_island_mode(self.run, "idle", seen)
        harness.wait_island_rest(self.run)


def check_height(what, pill, scale, reference_height):
    """The pill `scale` times `reference_height`, the height at 96 dpi."""
    want = reference_height * scale
    assert abs((pill[3] - pill[1]) - want) <= 1.5, f"{what}: the pill {pill} is {pill[3] - pill[1]} px tall, not {want}"


def check_heights(pills):
    """pills: [(what, pill's box, scale)], the first at 96 dpi's size, as
    fresh starts side by side found them: each pill `scale` times as tall as
    the first."""
    _, reference, _ = pills[0]
    for what, pill, scale in pills[1:]:
        check_height(what, pill, scale, reference[3] - reference[1])


def check_start(desktop, island, what, scale, reference_height):
    """A fresh start at `scale` physical px per CSS px: the window that size
    and inside the screen, the resting pill checked, the panel opened;
    returns the pill's box."""
    wx, wy, ww, wh = island.window()
    assert (ww, wh) == (round(720 * scale), round(440 * scale)), f"{what}: the window is {ww}x{wh}"
    assert wx >= 0 and wy >= 0 and wx + ww <= island.desktop.width and wy + wh <= island.desktop.height, \
        f"{what}: the window {(wx, wy, ww, wh)} leaves the {island.desktop.width}x{island.desktop.height} screen"
    # To the px, at a window scale that GDK's logical px cannot place there.
    assert wx == (island.desktop.width - ww) // 2, f"{what}: the window at x {wx} is not centred on the screen"
    pill = island.check_pill(what, scale, reference_height)
    shot(desktop, what, "resting")
    island.check_panel(what, scale, pill)
    return pill


def start(desktop, session, extra_env=None):
    run = session.start(harness.ISLAND_MODES_SCRIPT, extra_env=extra_env)
    run.wait_message("up")
    harness.wait_until(lambda: any(m["mode"] == "activity" for m in harness.island_modes(run)), 60,
                       "the start-up card")
    harness.wait_island_rest(run)
    return run


def started_at(binary, what, dpi, env, scale, screen=(1280, 800)):
    """A fresh start at `dpi` with `env` on a `screen` (w, h), checked; the
    resting pill's box."""
    with harness.Desktop(*screen, font_dpi=dpi) as desktop:
        session = harness.Session(binary, desktop)
        run = start(desktop, session, env)
        try:
            assert all(m["width"] == 720 for m in run.messages() if m.get("kind") == "box"), \
                f"{what}: the page is not 720 CSS px wide"
            return check_start(desktop, Island(desktop, run), what, scale, None)
        finally:
            run.stop()
            session.cleanup()


def test_the_island_is_drawn_at_the_desktops_scale(binary):
    # (what, Xft.dpi, environment, physical px per CSS px)
    cases = [
        ("96 dpi", 96, {}, 1.0),
        ("120 dpi", 120, {}, 1.25),
        ("144 dpi", 144, {}, 1.5),
        ("GDK_SCALE=2 with GDK_DPI_SCALE=0.5", 96, {"GDK_SCALE": "2", "GDK_DPI_SCALE": "0.5"}, 1.0),
        # 2560 px wide: the window's 200 px on either side are no whole
        # number of logical px.
        ("GDK_SCALE=3 on a 2560x1600 screen", 96, {"GDK_SCALE": "3"}, 3.0, (2560, 1600)),
    ]
    pills = harness.side_by_side({case[0]: functools.partial(started_at, binary, *case) for case in cases})
    check_heights([(what, pills[what], scale) for what, _, _, scale, *_ in cases])


if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_is_drawn_at_the_desktops_scale]))
