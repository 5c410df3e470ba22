"""A window scale announced while the program runs ends on the island drawn
as a fresh start at that scale draws it, as sharp, with no hover: up, down,
up again, while the window is unmapped, and with the panel open. The page
reports the new device pixel ratio either way; only the screen tells a page
drawn at the old scale and stretched.

WebKit keeps what it built for an element's CSS filter at the device scale
of that moment until the filter's style changes, and the island's night look
dims its content with one: the cases run with the night look on, its hours
around the test's time, and the panel opens on the System tab (icons in its
tab row, a canvas below).

Sharpness is the standard deviation of a Laplacian over the resting pill's
middle (the clock's digits) or the open panel's tab row, compared with a
fresh start at the same scale running beside the cases: each case's screen
and its fresh start's within the same minute, so that both clocks show the
same digits, and within a second of the change's end.

With ZARVEL_E2E_SHOTS set to a folder, each compared screen is saved there."""
import concurrent.futures
import contextlib
import functools
import os
import subprocess
import sys
import threading
import time

import harness
from test_scale import TITLE, Island, xdotool
from test_scale_change_meets import opacity, xwininfo
from xsettings import XSettings, window_scale

SCREEN = (1920, 1080)

# A change's screen at least this sharp as its fresh start's. The same
# digits drawn alike measure the same to a few hundredths; a page drawn at
# the old scale measured a third as sharp at 1 -> 2 and 0.94 times at 2 -> 1.
AS_SHARP = 0.97

# How long after the change's end the island may still be drawn otherwise.
WITHIN = 1.0

# The night look from an hour ago to three hours on, and the panel opening
# on the System tab. Reports the island's night look once it is on, and the
# tab row's box each time the panel has opened.
SCRIPT = harness.ISLAND_MODES_SCRIPT + harness.WHEN_PANEL_OPENS + r"""
(() => {
  const hm = (t) => { const d = new Date(t); return `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`; };
  const stored = JSON.parse(localStorage.getItem('zarvel.settings') || '{}');
  Object.assign(stored, { nightMode: true, nightFrom: hm(Date.now() - 3600e3), nightTo: hm(Date.now() + 3 * 3600e3) });
  localStorage.setItem('zarvel.settings', JSON.stringify(stored));
  localStorage.setItem('zarvel.tab', JSON.stringify('system'));
})();
afterLoad(() => {
  const island = document.getElementById('island');
  const night = setInterval(() => {
    if (!island.classList.contains('night')) return;
    clearInterval(night);
    report('night');
  }, 200);
  whenPanelOpens(() => {
    const r = document.querySelector('#island .exp-head .tabs').getBoundingClientRect();
    const system = document.querySelector('#island .tab[data-key="system"]');
    report('tabs', { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                     system: !!system && system.classList.contains('on') });
  });
});
"""


def sharpness(shot, area):
    """The standard deviation of the 4-neighbour Laplacian of the grey levels
    (the channels' sum) inside area (left, top, right, bottom)."""
    width, _, pixels = shot
    left, top, right, bottom = area
    grey = []
    for y in range(top, bottom):
        row = pixels[(y * width + left) * 3:(y * width + right) * 3]
        grey.append([a + b + c for a, b, c in zip(row[0::3], row[1::3], row[2::3])])
    values = []
    for up, here, down in zip(grey, grey[1:], grey[2:]):
        values.extend(4 * here[x] - here[x - 1] - here[x + 1] - up[x] - down[x] for x in range(1, len(here) - 1))
    mean = sum(values) / len(values)
    return (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5


def on_screen(window, box, scale, inset=(0, 0)):
    """A box of the page's CSS px as screen px, `inset` (x, y) screen px in."""
    wx, wy = window[0], window[1]
    return (wx + round(box["left"] * scale) + inset[0], wy + round(box["top"] * scale) + inset[1],
            wx + round(box["right"] * scale) - inset[0], wy + round(box["bottom"] * scale) - inset[1])


def steady_minute():
    """Waits until the clocks show a minute's digits settled (the page's
    clock steps once a second, and flashes for a few seconds after each new
    minute). Returns the minute, as (hour, minute), and how long it waited."""
    began = time.monotonic()
    while True:
        now = time.localtime()
        if 6 <= now.tm_sec <= 55:
            return (now.tm_hour, now.tm_min), time.monotonic() - began
        time.sleep(0.25)


class Program:
    """The program at rest on a desktop of its own that starts at window
    scale `scale`, the pointer away from the island, the night look on."""

    def __init__(self, binary, what, scale, window_manager=False):
        self.binary, self.what, self.scale, self.window_manager = binary, what, scale, window_manager
        self.stack = contextlib.ExitStack()

    def __enter__(self):
        self.desktop = self.stack.enter_context(harness.Desktop(*SCREEN, window_manager=self.window_manager))
        self.settings = self.stack.enter_context(XSettings(self.desktop, window_scale(self.scale)))
        self.session = harness.Session(self.binary, self.desktop)
        self.stack.callback(self.session.cleanup)
        self.run = self.session.start(SCRIPT)
        self.stack.callback(self.run.stop)
        self.run.wait_message("night")
        self.box = harness.wait_island_rest(self.run)
        self.wid = self.desktop.window_id(TITLE)
        self.away()
        return self

    def __exit__(self, *exc):
        self.stack.close()

    def away(self):
        xdotool(self.desktop, "mousemove", self.desktop.width - 5, self.desktop.height - 5)

    def window(self):
        return xwininfo(self.desktop, self.wid)[1]

    def shown(self):
        return xwininfo(self.desktop, self.wid)[0] == "IsViewable" and opacity(self.desktop, self.wid) is None

    def pill_area(self):
        """The resting pill's middle, its clock's digits, on the screen."""
        inset = round((self.box["right"] - self.box["left"]) * self.scale / 6)
        return on_screen(self.window(), self.box, self.scale, (inset, 2 * self.scale))

    def wait_pill(self, what):
        """Waits for the resting pill at the program's scale on the screen."""
        Island(self.desktop, self.run).wait_on_screen(self.box, self.scale, f"{self.what}, {what}: the resting pill")

    def open_panel(self):
        """Hovers the pill until the panel shows on the System tab; the tab
        row's box (a "tabs" report)."""
        seen = len(harness.island_modes(self.run))
        reports = len(self.run.messages())
        x, y, _, _ = self.window()
        xdotool(self.desktop, "mousemove", x + round((self.box["left"] + self.box["right"]) / 2 * self.scale),
                y + round((self.box["top"] + self.box["bottom"]) / 2 * self.scale))
        harness.wait_island_mode(self.run, "expanded", seen)
        tabs = harness.wait_until(lambda: next((m for m in self.run.messages()[reports:] if m.get("kind") == "tabs"),
                                               None), 30, f"{self.what}: the tab row's report")
        assert tabs["system"], f"{self.what}: the panel did not open on the System tab"
        opened = harness.wait_until(lambda: next((m for m in self.run.messages()[reports:] if m.get("kind") == "box"
                                                  and m["mode"] == "expanded"), None), 30,
                                    f"{self.what}: the open panel's box report")
        Island(self.desktop, self.run).wait_on_screen(opened, self.scale, f"{self.what}: the open panel")
        return tabs, opened

    def announce(self, scale):
        """Announces window scale `scale`, early enough in a minute for the
        change and its comparison to end within it."""
        while not 6 <= time.localtime().tm_sec <= 40:
            time.sleep(0.25)
        self.settings.announce(window_scale(scale))
        self.scale = scale

    def wait_change_end(self, what, box):
        """Waits until the window shows at the new scale's size with `box`
        drawn on the screen."""
        size = (720 * self.scale, 440 * self.scale)
        harness.wait_until(lambda: self.window()[2:] == size and self.shown(), 30,
                           lambda: f"{self.what}, {what}: the window shown at {size} (it is at {self.window()})")
        Island(self.desktop, self.run).wait_on_screen(box, self.scale, f"{self.what}, {what}: the island")

    def save(self, name):
        folder = os.environ.get("ZARVEL_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.desktop.save_screenshot(os.path.join(folder, f"sharpness-{name}.png"))


class Fresh(Program):
    """A fresh start at `scale`, beside the cases: the open panel's tab row
    measured once, then the resting pill measured whenever a case asks."""

    def __enter__(self):
        super().__enter__()
        tabs, _ = self.open_panel()
        self.save(f"fresh-{self.scale}-panel")
        self.tab_row = sharpness(self.desktop.screenshot(), on_screen(self.window(), tabs, self.scale))
        seen = len(harness.island_modes(self.run))
        self.away()
        harness.wait_island_mode(self.run, "idle", seen)
        self.box = harness.wait_island_rest(self.run)
        self.wait_pill("after the panel closed")
        return self

    def pill(self):
        return sharpness(self.desktop.screenshot(), self.pill_area())


def compare_soon(case, what, measure, reference):
    """measure() on the case's screen as sharp as reference() on its fresh
    start's within WITHIN of now, both taken within one minute's digits: a
    wait for them to settle is not counted."""
    deadline = time.monotonic() + WITHIN
    while True:
        minute, waited = steady_minute()
        deadline += waited
        got, want = measure(), reference()
        after, waited = steady_minute()
        deadline += waited
        if after != minute:
            continue  # a new minute's digits on one of them
        if got >= AS_SHARP * want or time.monotonic() > deadline:
            case.save(f"{case.what}-{what}".replace(" ", "_").replace(">", ""))
            assert got >= AS_SHARP * want, \
                f"{what}: {got:.1f} sharp, a fresh start at scale {case.scale} {want:.1f}"
            return what, got, want


def compare_pill(case, fresh, what):
    return compare_soon(case, what, lambda: sharpness(case.desktop.screenshot(), case.pill_area()), fresh.pill)


def changes_up_down_up(binary, fresh_at):
    """1 -> 2 -> 1 -> 2 with the panel closed, each step against a fresh start."""
    with Program(binary, "1 -> 2 -> 1 -> 2", 1) as case:
        figures = []
        for scale, what in ((2, "1 -> 2"), (1, "2 -> 1"), (2, "the second 1 -> 2")):
            case.announce(scale)
            case.wait_change_end(what, case.box)
            figures.append(compare_pill(case, fresh_at(scale), what))
        return figures


def change_while_unmapped(binary, fresh_at):
    """1 -> 2 while the window manager shows the desktop, then shown again."""
    with Program(binary, "1 -> 2 while unmapped", 1, window_manager=True) as case:
        wmctrl = lambda *args: subprocess.run(["wmctrl", *args], env=dict(os.environ, DISPLAY=case.desktop.display),
                                              check=True)
        wmctrl("-k", "on")
        harness.wait_until(lambda: xwininfo(case.desktop, case.wid)[0] != "IsViewable", 30, "the window unmapped")
        case.announce(2)
        harness.wait_until(lambda: case.window()[2] == 1440, 30,
                           lambda: f"the unmapped window at scale 2's size (it is at {case.window()})")
        wmctrl("-k", "off")
        case.wait_change_end("shown again", case.box)
        return [compare_pill(case, fresh_at(2), "shown again")]


def change_with_the_panel_open(binary, fresh_at):
    """1 -> 2 with the panel open on the System tab: its tab row against the
    fresh start's, which holds no clock."""
    with Program(binary, "1 -> 2 with the panel open", 1) as case:
        tabs, opened = case.open_panel()
        case.announce(2)
        case.wait_change_end("the open panel", opened)
        fresh = fresh_at(2)
        return [compare_soon(case, "the tab row", lambda: sharpness(case.desktop.screenshot(),
                                                                    on_screen(case.window(), tabs, 2)),
                             lambda: fresh.tab_row)]


def test_a_window_scale_announced_while_running_draws_as_a_fresh_start(binary):
    # The fresh starts come up beside the cases and stay until all have
    # compared; a case waits for one only when it compares.
    fresh, ready, done = {}, {1: threading.Event(), 2: threading.Event()}, threading.Event()

    def keep_fresh(scale):
        try:
            with Fresh(binary, f"fresh at {scale}", scale) as program:
                fresh[scale] = program
                ready[scale].set()
                done.wait()
        finally:
            ready[scale].set()

    def fresh_at(scale):
        ready[scale].wait()
        assert scale in fresh, f"the fresh start at scale {scale} did not come up"
        return fresh[scale]

    cases = {"1 -> 2 -> 1 -> 2": changes_up_down_up, "1 -> 2 while unmapped": change_while_unmapped,
             "1 -> 2 with the panel open": change_with_the_panel_open}
    with concurrent.futures.ThreadPoolExecutor(len(ready)) as pool:
        starts = [pool.submit(keep_fresh, scale) for scale in ready]
        try:
            figures = harness.side_by_side({name: functools.partial(case, binary, fresh_at)
                                            for name, case in cases.items()})
        finally:
            done.set()
        for start in starts:
            start.result()
    print("sharpness (case, fresh start): " + "; ".join(
        f"{name}, {what}: {got:.1f}, {want:.1f}" for name, rows in figures.items() for what, got, want in rows))


if __name__ == "__main__":
    sys.exit(harness.main([test_a_window_scale_announced_while_running_draws_as_a_fresh_start]))
