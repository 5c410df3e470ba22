"""The island over a focused full-screen window, under openbox (which stacks
such a window above every window kept above, as EWMH's layers have it) and
xfwm4 (which does not), with a white full-screen window in front:

- the countdown's alarm rings while the island hides for full screen;
- "Hide in fullscreen" is off, and the alarm rings over the island shown;
- "Hide in fullscreen" is on and no card comes;

and the last once more under metacity, the alarm once more under openbox
with picom, which stops compositing a full-screen window that lies on top
(its unredir-if-possible).

Where the page shows the island, the pill's pixels are at the top centre
over the white, and a click at the card's place dismisses it; with the
toggle on the island hides again, and is back among the windows the window
manager keeps above, on every workspace. In every case the full-screen window is
still full screen and the active window afterwards, and a key typed then
reaches it. With the toggle on and no card, the top centre stays white, and
a click there reaches the full-screen window. With the toggle off, the panel
opened by hovering the pill takes the keys with a click into its notes and
gives them back as Esc closes it. Each case on a desktop of its own, side
by side.

With ZARVEL_E2E_SHOTS set to a folder, the screen with the card (or the
hidden island) is saved there."""
import json
import os
import sys

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
FULL = "zarvel full screen"
WHITE = (255, 255, 255)

# Before the page's own start: no greeting, and the toggle as the case has
# it. Reports the island's state on each change; once two samples have said
# full screen (the island hidden by then where the toggle is on), the
# countdown rings once in a second, where the case has the alarm.
SCRIPT = r"""
(() => {
  const key = 'zarvel.settings';
  const s = JSON.parse(localStorage.getItem(key) || '{}');
  s.features = Object.assign({}, s.features, { greeting: false });
  s.hideFullscreen = HIDE;
  localStorage.setItem(key, JSON.stringify(s));
})();
""" + harness.SCRIPT_PRELUDE + harness.WHEN_PANEL_OPENS + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const url = (path) => new URL(path, location.href).href;
  const { island, expand } = await import(url('js/island.js'));
  const { currentActivity } = await import(url('js/activity.js'));
  const timers = await import(url('js/services/timers.js'));
  let last = '';
  const look = () => {
    const card = currentActivity();
    const now = JSON.stringify({ mode: island.mode, hidden: island.hidden, card: card ? card.key : null });
    if (now !== last) report('island', JSON.parse(last = now));
  };
  new MutationObserver(look).observe(document.getElementById('island'), { subtree: true, attributes: true });
  // The panel opened by the pointer shows the notes, and says where their
  // editor is once it has stopped moving; keys are reported as they come.
  let editing = false;
  whenPanelOpens((pill) => {
    if (editing) return;
    editing = true;
    expand('notes');
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const r = pill.querySelector('[contenteditable="true"]').getBoundingClientRect();
      report('editor', { x: r.x + r.width / 2, y: r.y + Math.min(20, r.height / 2) });
    }));
  });
  addEventListener('keydown', (e) => report('key', { key: e.key, editor: !!e.target.isContentEditable }), true);
  let streak = 0;
  let rung = false;
  await api.event.listen('sys', (e) => {
    streak = e.payload.fullscreen ? streak + 1 : 0;
    report('sys', { fullscreen: e.payload.fullscreen });
    if (RING && !rung && streak >= 2 && island.hidden === HIDE) {
      rung = true;
      timers.cdSet(1000);
      timers.cdToggle();
    }
    look();
  });
  look();
  report('ready');
});
"""

CASES = {
    "the alarm while hidden": dict(hide=True, ring=True),
    "the toggle off": dict(hide=False, ring=True),
    "the toggle on, no card": dict(hide=True, ring=False),
}


class Program(harness.Program):
    def __init__(self, binary, desktop, hide, ring):
        constants = "".join(f"const {k} = {json.dumps(v)};\n" for k, v in (("HIDE", hide), ("RING", ring)))
        super().__init__(binary, desktop, constants + SCRIPT)

    def island(self):
        states = self.reports("island")
        return states[-1] if states else {}

    def wait_island(self, what, **want):
        return harness.wait_until(lambda: all(self.island().get(k) == v for k, v in want.items()), 30,
                                  lambda: f"{what}; the island: {self.island()}")

    def wait_island_was(self, what, since, **want):
        """A state reported after the first `since` reports, however short
        it lasted (the alarm may already have ended it)."""
        return harness.wait_until(
            lambda: any(all(m.get(k) == v for k, v in want.items()) for m in self.reports("island")[since:]), 30,
            lambda: f"{what}; the island since: {self.reports('island')[since:]}")

    def active(self):
        out = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW")
        return int(out.split("#")[1].split(",")[0], 16) if "#" in out else 0


# Half the row read through the pill's top: the resting pill's middle, or
# nearly all of the alarm's card (400 px wide), wider than the resting pill.
PILL, CARD = 40, 180


def top_centre(desktop, shot, x, y, half=PILL):
    """The pixels of a row through the pill's top centre, `half` px either side."""
    return [desktop.pixel(shot, x + dx, y) for dx in range(-half, half + 1, 4)]


def pill_shows(pixels):
    return all(max(p) <= 60 for p in pixels)


def white(pixels):
    return all(p == WHITE for p in pixels)


MANAGED = ("WM_STATE", "_NET_WM_STATE", "_NET_WM_DESKTOP")


def managed_on_top_everywhere(desktop, wid):
    """The window manager's word for the island: managed, kept above, on every
    workspace (no window manager keeps those of a window it lets go)."""
    props = desktop.window_properties(wid, *MANAGED)
    return all(p in props for p in ("window state: Normal", "_NET_WM_STATE_ABOVE",
                                    "_NET_WM_DESKTOP(CARDINAL) = 4294967295"))


def check(binary, window_manager, hide, ring, compositor="xcompmgr"):
    with harness.Desktop(window_manager=window_manager, compositor=compositor) as desktop, \
            Program(binary, desktop, hide, ring) as p:
        p.wait_island("the island at rest", mode="idle", card=None)
        wx, wy, ww, _ = desktop.window_geometry("zarvel notch")
        cx, row = wx + ww // 2, wy + 4

        def screen(test, what, half=PILL):
            read = lambda: top_centre(desktop, desktop.screenshot(), cx, row, half)  # noqa: E731
            return harness.wait_until(lambda: test(read()), 30,
                                      lambda: f"{what}; the colours at the top centre: {sorted(set(read()))}",
                                      interval=0.2)

        before = len(p.reports("island"))
        with harness.GtkClient(desktop, os.path.join(HERE, "app_window.py"), [FULL, "0", "0", "fullscreen"], FULL,
                               "the full-screen window") as full:
            fid = int(desktop.window_id(FULL))
            p.x("wmctrl", "-i", "-a", fid)
            harness.wait_until(lambda: p.active() == fid, 30, "the full-screen window active")

            def full_screen():
                state = desktop.window_properties(str(fid), "_NET_WM_STATE")
                return "_NET_WM_STATE_FULLSCREEN" in state and \
                    desktop.window_geometry(FULL) == (0, 0, desktop.width, desktop.height)

            harness.wait_until(full_screen, 30, "the window full screen")
            if hide:
                p.wait_island_was("the island hidden for full screen", before, hidden=True)
            if ring:
                p.wait_island("the alarm's card", card="alarm", hidden=False)
                screen(pill_shows, "the alarm's card on the screen over the full-screen window", CARD)
                p.shot(f"alarm-{window_manager}-{compositor}-{'hide' if hide else 'show'}")
                p.x("xdotool", "mousemove", cx, wy + 32, "click", "1", "mousemove", 5, desktop.height - 5)
                p.wait_island("the card dismissed", card=None)
            else:
                # Three samples more with the island hidden, the white shown throughout.
                screen(white, "the full-screen window's white at the top centre")
                seen = len(p.reports("sys"))
                while len(p.reports("sys")) < seen + 3:
                    assert p.island().get("hidden") is True, p.island()
                    pixels = top_centre(desktop, desktop.screenshot(), cx, row)
                    assert white(pixels), f"the hidden island showed over the full-screen window: {sorted(set(pixels))}"
                p.shot(f"hidden-{window_manager}-{compositor}")
                p.x("xdotool", "mousemove", cx, wy + 10, "click", "1", "mousemove", 5, desktop.height - 5)
                harness.wait_until(lambda: "press" in full.output(), 30, "the click on the full-screen window")
            if hide:
                p.wait_island("the island hidden again", hidden=True)
                screen(white, "the full-screen window's white at the top centre again")
                harness.wait_until(lambda: managed_on_top_everywhere(desktop, p.wid), 30,
                                   lambda: "the island managed again, kept above on every workspace: " +
                                           desktop.window_properties(p.wid, *MANAGED))
            else:
                screen(pill_shows, "the island still on the screen over the full-screen window")
            assert p.active() == fid, f"the active window is {p.active():#x}, not the full-screen window {fid:#x}"
            assert full_screen(), "the window is no longer full screen"
            p.x("xdotool", "key", "x")
            harness.wait_until(lambda: "key x" in full.output(), 30, "a key typed into the full-screen window")
            if not hide:
                type_into_the_notes(p, full, fid, cx, wy)


def type_into_the_notes(p, full, fid, cx, wy):
    """Over the full-screen window, the panel opened by hovering the pill
    takes the keys with a click into its notes, and gives them back to the
    full-screen window as Esc closes it."""
    # At the very top: over a covering window the resting pill tucks into a
    # strip as the pointer comes near.
    p.x("xdotool", "mousemove", cx, wy + 1)
    editor = harness.wait_until(lambda: p.reports("editor"), 30, "the notes open by hovering the pill")[-1]
    wx, _, _, _ = p.desktop.window_geometry("zarvel notch")
    p.x("xdotool", "mousemove", int(wx + editor["x"]), int(wy + editor["y"]), "click", "1")
    p.x("xdotool", "type", "ab")
    harness.wait_until(lambda: [k["key"] for k in p.reports("key") if k["editor"]][-2:] == ["a", "b"], 30,
                       lambda: f"the keys typed into the notes; the page's keys: {p.reports('key')}")
    assert "key a" not in full.output(), "a key typed into the notes reached the full-screen window"
    closing = len(p.reports("island"))
    p.x("xdotool", "key", "Escape")
    p.wait_island_was("the panel closed by Esc", closing, mode="idle")
    harness.wait_until(lambda: p.active() == fid, 30, "the full-screen window active again")
    p.x("xdotool", "key", "y")
    harness.wait_until(lambda: "key y" in full.output(), 30, "a key typed into the full-screen window again")


def test_the_island_over_a_focused_full_screen_window(binary):
    checks = {f"{wm}, {name}": (lambda wm=wm, case=case: check(binary, wm, **case))
              for wm in ("openbox", "xfwm4") for name, case in CASES.items()}
    # A third window manager that stacks by EWMH's layers, and the one of
    # the three that clears a window's states when it hears of its unmap:
    # the island shown over the full-screen window until the page hides it
    # is managed again as before.
    checks["metacity, the toggle on, no card"] = lambda: check(binary, "metacity", **CASES["the toggle on, no card"])
    # A compositor that hands the screen to a full-screen window on top
    # composites again once the island is above it.
    checks["openbox with picom, the alarm while hidden"] = \
        lambda: check(binary, "openbox", compositor="picom", **CASES["the alarm while hidden"])
    harness.side_by_side(checks)


if __name__ == "__main__":
    sys.exit(harness.main([test_the_island_over_a_focused_full_screen_window]))
