"""The island's native behaviour with the real program: clicks fall through
the window except over the island, the pointer's hover and nearness reach
the page in order, the window moved away by another client comes back to
the top centre, the global hotkeys reach the page, and a hotkey that
another client holds is logged as taken."""
import os
import subprocess
import sys

import harness

# The island of these tests: 200x40 CSS px at the window's top, 260 px in.
ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}

SCRIPT = harness.SCRIPT_PRELUDE + r"""
// The front end's own island must not move ours: its reports are dropped.
const api = window.__ZARVEL__;
const invoke = api.core.invoke.bind(api.core);
api.core.invoke = (cmd, args) =>
  (cmd === 'set_hit_rect' || cmd === 'set_app_hotkeys') ? Promise.resolve(null) : invoke(cmd, args);
document.addEventListener('mousedown', (e) => report('page-press', { x: e.clientX, y: e.clientY }), true);
afterLoad(async () => {
  for (const name of ['hover', 'near', 'hotkey']) {
    await api.event.listen(name, (e) => report('event', { event: e.event, payload: e.payload }));
  }
  await invoke('set_hit_rect', ISLAND);
  await invoke('set_app_hotkeys', { on: true });
  report('ready');
});
""".replace("ISLAND", str(ISLAND).replace("'", '"'))


class EventTester:
    """A plain X window below ours that records the button presses it gets."""

    def __init__(self, desktop, path):
        self.path = path
        env = dict(os.environ, DISPLAY=desktop.display)
        self.out = open(path, "wb")
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xev", "-geometry", "1280x600+0+0", "-event", "mouse"],
                                     env=env, stdout=self.out, stderr=subprocess.DEVNULL)
        desktop.window_geometry("Event Tester")

    def presses(self):
        with open(self.path, errors="replace") as f:
            return f.read().count("ButtonPress event")

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.out.close()


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


def events(run):
    return [(m["event"], m["payload"]) for m in run.messages() if m.get("kind") == "event"]


def wait_event(run, event, payload, what, timeout=60):
    harness.wait_until(lambda: (event, payload) in events(run), timeout, what)


def test_clicks_hover_near_and_hotkeys(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        below = EventTester(desktop, os.path.join(session.root, "xev.txt"))
        # Our window is mapped after the tester, so it lies above it.
        run = session.start(SCRIPT)
        try:
            run.wait_message("ready")
            x, y, w, h = desktop.window_geometry("zarvel notch")

            # Far away, then near the island, then over it.
            xdotool(desktop, "mousemove", x + 10, y + h + 150)
            xdotool(desktop, "mousemove", x + 230, y + 60)
            wait_event(run, "near", True, "near")
            xdotool(desktop, "mousemove", x + 360, y + 20)
            wait_event(run, "near", False, "near going false over the island")
            seen = [e for e in events(run) if e[0] in ("hover", "near")]
            assert seen == [("near", True), ("hover", True), ("near", False)], seen

            # Over the island the page gets the click, the window below does not.
            xdotool(desktop, "click", 1)
            press = run.wait_message("page-press")
            assert (press["x"], press["y"]) == (360, 20), press
            assert below.presses() == 0

            # Away from the island the click falls through to the window below.
            xdotool(desktop, "mousemove", x + 100, y + 300)
            wait_event(run, "hover", False, "hover going false")
            xdotool(desktop, "click", 1)
            harness.wait_until(lambda: below.presses() == 1, 60, "the press in the window below")
            assert len([m for m in run.messages() if m.get("kind") == "page-press"]) == 1

            # The window's place is kept between requests: a move by another
            # client must reach it, or the window would stay where it was put.
            xdotool(desktop, "windowmove", "--sync", desktop.window_id("zarvel notch"), x + 40, y + 200)
            harness.wait_until(lambda: desktop.window_geometry("zarvel notch")[:2] == (x, y), 60,
                               "the window back at the top centre")

            xdotool(desktop, "key", "ctrl+alt+space")
            wait_event(run, "hotkey", "toggle", "the toggle hotkey")
            xdotool(desktop, "key", "ctrl+alt+3")
            wait_event(run, "hotkey", "app-3", "the third app hotkey")

            # A second copy on the same display finds Ctrl+Alt+Space taken.
            other = harness.Session(binary, desktop)
            second = other.start(harness.SCRIPT_PRELUDE + "afterLoad(() => report('up'));")
            try:
                second.wait_message("up")
                harness.wait_until(
                    lambda: "hotkey: Ctrl+Alt+Space is already used by another app\n" in other.log_text(), 60,
                    "the taken hotkey's log line")
            finally:
                second.stop()
                other.cleanup()
        finally:
            run.stop()
            below.close()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_clicks_hover_near_and_hotkeys]))
