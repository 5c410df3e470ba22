"""The island under a real window manager (openbox, four workspaces) with
the real front end: the island on every workspace, answering hover there;
full screen as the window manager says it, on either of two monitors, while
a maximized window on a desktop without a panel leaves the island showing;
no foreground app once the active window has closed; a scroll or click on
the pill the moment the pointer arrives reaches the island, not the desktop;
the panel opened with Ctrl+Alt+Space takes the keys, closes on Esc and gives
the keys back.

With ZARVEL_E2E_SHOTS set to a folder, each step's screen is saved there."""
import os
import sys

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "zarvel notch"

# Reports the host's events and what the page sees: the island's state on
# each change, wheel turns, presses and keys.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const { island } = await import(new URL('js/island.js', location.href).href);
  for (const name of ['hover', 'sys']) await api.event.listen(name, (e) => report(name, { payload: e.payload }));
  addEventListener('wheel', () => report('wheel'), true);
  addEventListener('pointerdown', () => report('press'), true);
  addEventListener('keydown', (e) => report('key', { key: e.key }), true);
  let last = '';
  const look = () => {
    const now = JSON.stringify({ mode: island.mode, hidden: island.hidden, focus: document.hasFocus() });
    if (now !== last) report('island', JSON.parse(last = now));
  };
  new MutationObserver(look).observe(document.body, { subtree: true, attributes: true });
  addEventListener('focus', look);
  addEventListener('blur', look);
  look();
  report('ready');
});
"""


class Program(harness.Program):
    """The program on a desktop under openbox, its window found."""

    def __init__(self, binary, desktop):
        super().__init__(binary, desktop, SCRIPT)

    def island(self):
        states = self.reports("island")
        return states[-1] if states else {}

    def wait_island(self, what, **want):
        return harness.wait_until(lambda: all(self.island().get(k) == v for k, v in want.items()), 30, what)

    def samples(self):
        return [m["payload"] for m in self.reports("sys")]

    def active(self):
        out = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW")
        return int(out.split("#")[1].split(",")[0], 16) if "#" in out else 0

    def workspace(self):
        return int(self.x("xprop", "-root", "_NET_CURRENT_DESKTOP").split("=")[1])


def app_window(desktop, title, x=100, y=200):
    return harness.GtkClient(desktop, os.path.join(HERE, "app_window.py"), [title, str(x), str(y)], title,
                             f"the app window {title!r}")


def test_on_every_workspace_and_the_panel_from_the_keyboard(binary):
    with harness.Desktop(window_manager=True) as desktop, Program(binary, desktop) as p:
        props = desktop.window_properties(p.wid, "_NET_WM_DESKTOP", "_NET_WM_STATE")
        for expected in ("_NET_WM_DESKTOP(CARDINAL) = 4294967295", "_NET_WM_STATE_ABOVE"):
            assert expected in props, f"{expected!r} not in\n{props}"

        p.x("wmctrl", "-s", "1")
        harness.wait_until(lambda: p.workspace() == 1, 60, "workspace 2")
        with app_window(desktop, "zarvel editor") as editor:
            editor_id = int(desktop.window_id("zarvel editor"))
            harness.wait_until(lambda: p.active() == editor_id, 60, "the editor active on workspace 2")
            assert "IsViewable" in p.x("xwininfo", "-id", p.wid)
            cx, cy = p.pill_centre()
            p.x("xdotool", "mousemove", cx, cy)
            harness.wait_until(lambda: any(m["payload"] is True for m in p.reports("hover")), 20,
                               "hover on workspace 2")
            p.shot("workspace-2-hover")
            p.x("xdotool", "mousemove", cx, 700)
            p.wait_island("the island at rest again", mode="idle")

            p.x("xdotool", "key", "ctrl+alt+space")
            p.wait_island("the panel open with the keyboard focus", mode="expanded", focus=True)
            harness.wait_until(lambda: p.active() == int(p.wid), 60, "the island the active window")
            p.shot("panel-from-the-keyboard")
            p.x("xdotool", "key", "x")
            harness.wait_until(lambda: any(m["key"] == "x" for m in p.reports("key")), 60, "a typed key in the page")
            p.x("xdotool", "key", "Escape")
            p.wait_island("the panel closed by Esc", mode="idle")
            harness.wait_until(lambda: p.active() == editor_id, 60, "the keys back with the editor")
            p.x("xdotool", "key", "y")
            harness.wait_until(lambda: "key y" in editor.output(), 60, "a key typed into the editor")
            assert not any(m["key"] == "y" for m in p.reports("key")), p.reports("key")


def test_full_screen_is_the_window_managers_word_on_either_monitor(binary):
    monitors = [(0, 0, 1280, 800), (1280, 0, 1280, 800)]
    with harness.Desktop(width=2560, monitors=monitors, window_manager=True) as desktop, \
            Program(binary, desktop) as p:
        with app_window(desktop, "zarvel player") as player:
            player_id = int(desktop.window_id("zarvel player"))
            harness.wait_until(lambda: p.active() == player_id, 60, "the player active")
            for monitor, (mx, _, mw, mh) in enumerate(monitors):
                p.x("wmctrl", "-i", "-r", player_id, "-e", f"0,{mx + 100},200,400,300")
                p.x("wmctrl", "-i", "-r", player_id, "-b", "add,maximized_vert,maximized_horz")
                harness.wait_until(lambda: desktop.window_geometry("zarvel player")[2] >= mw - 10, 20,
                                   f"the player maximized on monitor {monitor + 1}")
                # Three samples with the maximized player in front: one more than hiding needs.
                seen = len(p.samples())
                harness.wait_until(lambda: len([s for s in p.samples()[seen:] if s["app"] == "python3"]) >= 3, 30,
                                   "samples with the maximized player in front")
                assert not any(s["fullscreen"] for s in p.samples()[seen:]), p.samples()[seen:]
                assert p.island()["hidden"] is False, p.island()
                p.shot(f"maximized-on-monitor-{monitor + 1}")

                p.x("wmctrl", "-i", "-r", player_id, "-b", "add,fullscreen")
                harness.wait_until(lambda: p.samples()[-1]["fullscreen"], 30, f"full screen on monitor {monitor + 1}")
                p.wait_island(f"the island hidden for full screen on monitor {monitor + 1}", hidden=True)
                x, y, w, h = desktop.window_geometry("zarvel player")
                assert (x, y, w, h) == (mx, 0, mw, mh), (x, y, w, h)
                p.shot(f"full-screen-on-monitor-{monitor + 1}")

                p.x("wmctrl", "-i", "-r", player_id, "-b", "remove,fullscreen,maximized_vert,maximized_horz")
                p.wait_island("the island back after full screen", hidden=False)

        # The player closed: openbox may go on naming it active, but no app is in front.
        harness.wait_until(lambda: p.samples()[-1]["app"] is None, 60, "no foreground app once the player closed")


def test_a_scroll_or_click_the_moment_the_pointer_arrives_reaches_the_island(binary):
    with harness.Desktop(window_manager=True) as desktop, Program(binary, desktop) as p:
        p.wait_island("the island at rest", mode="idle")
        wx, wy, ww, _ = desktop.window_geometry(TITLE)
        cx, cy = p.pill_centre()
        # The island's input area in place: the pointer has never been near it.
        harness.wait_until(lambda: any(x <= cx - wx < x + w and y <= cy - wy < y + h
                                       for x, y, w, h in harness.input_shape(desktop.display, p.wid)), 20,
                           "the island's input area")
        assert p.workspace() == 0
        p.x("xdotool", "mousemove", cx, cy, "click", "5")
        harness.wait_until(lambda: p.reports("wheel"), 60, "the wheel turn in the page")
        p.x("xdotool", "mousemove", cx, 700)
        p.x("xdotool", "mousemove", cx, cy, "click", "1")
        harness.wait_until(lambda: p.reports("press"), 60, "the press in the page")
        assert p.workspace() == 0, "the wheel reached the desktop and changed the workspace"


if __name__ == "__main__":
    sys.exit(harness.main([test_on_every_workspace_and_the_panel_from_the_keyboard,
                           test_full_screen_is_the_window_managers_word_on_either_monitor,
                           test_a_scroll_or_click_the_moment_the_pointer_arrives_reaches_the_island]))
