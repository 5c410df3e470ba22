"""The island under a real window manager (openbox, four workspaces) with
the real front end: the island on every workspace, answering hover there.

With ZARVEL_E2E_SHOTS set to a folder, each step's screen is saved there."""
import os
import subprocess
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


class Program:
    """The program on a desktop under openbox, its window found."""

    def __init__(self, binary, desktop):
        self.desktop, self.session = desktop, harness.Session(binary, desktop)
        self.env = dict(os.environ, DISPLAY=desktop.display)

    def __enter__(self):
        self.run = self.session.start(SCRIPT)
        self.run.wait_message("ready")
        self.wid = self.desktop.window_id(TITLE)
        return self

    def __exit__(self, *exc):
        self.run.stop()
        self.session.cleanup()

    def x(self, *args):
        return subprocess.run(list(map(str, args)), env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def reports(self, kind):
        return [m for m in self.run.messages() if m.get("kind") == kind]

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

    def shot(self, name):
        folder = os.environ.get("ZARVEL_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.desktop.save_screenshot(os.path.join(folder, name + ".png"))

    def pill_centre(self):
        x, y, w, _ = self.desktop.window_geometry(TITLE)
        return x + w // 2, y + 12


def app_window(desktop, title, x=100, y=200):
    return harness.GtkClient(desktop, os.path.join(HERE, "app_window.py"), [title, str(x), str(y)], title,
                             f"the app window {title!r}")


def test_on_every_workspace(binary):
    with harness.Desktop(window_manager=True) as desktop, Program(binary, desktop) as p:
        props = desktop.window_properties(p.wid, "_NET_WM_DESKTOP", "_NET_WM_STATE")
        for expected in ("_NET_WM_DESKTOP(CARDINAL) = 4294967295", "_NET_WM_STATE_ABOVE"):
            assert expected in props, f"{expected!r} not in\n{props}"

        p.x("wmctrl", "-s", "1")
        harness.wait_until(lambda: p.workspace() == 1, 20, "workspace 2")
        with app_window(desktop, "zarvel editor") as editor:
            editor_id = int(desktop.window_id("zarvel editor"))
            harness.wait_until(lambda: p.active() == editor_id, 20, "the editor active on workspace 2")
            assert "IsViewable" in p.x("xwininfo", "-id", p.wid)
            cx, cy = p.pill_centre()
            p.x("xdotool", "mousemove", cx, cy)
            harness.wait_until(lambda: any(m["payload"] is True for m in p.reports("hover")), 20,
                               "hover on workspace 2")
            p.shot("workspace-2-hover")


if __name__ == "__main__":
    sys.exit(harness.main([test_on_every_workspace]))
