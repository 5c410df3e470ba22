"""The real program when its page's web process dies: the host lives on,
the window lets every click through while the island is gone, the end is
logged, and the page is loaded again and answers invokes within seconds."""
import os
import signal
import sys
import time

import harness
from test_native import EventTester, xdotool

ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}

# The first load reports its island; a reload reports only that it answers,
# so any click the window takes after the crash comes from the old rectangle.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
const api = window.__ZARVEL__;
const invoke = api.core.invoke.bind(api.core);
api.core.invoke = (cmd, args) => (cmd === 'set_hit_rect') ? Promise.resolve(null) : invoke(cmd, args);
document.addEventListener('mousedown', (e) => report('page-press', { x: e.clientX, y: e.clientY }), true);
afterLoad(async () => {
  const load = Number(localStorage.getItem('zarvelTestLoads') || 0) + 1;
  localStorage.setItem('zarvelTestLoads', String(load));
  if (load === 1) await invoke('set_hit_rect', ISLAND);
  const echo = await invoke('zarvel_test_echo', { load });
  report('ready', { load, echo });
});
""".replace("ISLAND", str(ISLAND).replace("'", '"'))


def readies(run):
    return [m for m in run.messages() if m.get("kind") == "ready"]


def test_page_comes_back_after_its_web_process_is_killed(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        below = EventTester(desktop, os.path.join(session.root, "xev.txt"))
        run = session.start(SCRIPT)
        try:
            first = run.wait_message("ready")
            assert first["load"] == 1, first
            x, y, w, h = desktop.window_geometry("zarvel notch")

            # Over the island the page takes the click.
            xdotool(desktop, "mousemove", x + 360, y + 20)
            harness.wait_until(lambda: (xdotool(desktop, "click", 1) or True) and
                               any(m.get("kind") == "page-press" for m in run.messages()), 20,
                               "the island taking a click")
            presses_before = below.presses()

            victims = harness.web_processes(run.proc.pid)
            assert len(victims) == 1, victims
            killed_at = time.monotonic()
            os.kill(victims[0], signal.SIGKILL)
            harness.wait_until(lambda: "webview: the page's web process crashed; loading the page again\n"
                               in session.log_text(), 60, "the log line of the ended page")

            # The island's old place lets the click through to the window below.
            xdotool(desktop, "click", 1)
            harness.wait_until(lambda: below.presses() == presses_before + 1, 60, "the press in the window below")

            # Back within seconds: the deadline is the bound.
            harness.wait_until(lambda: len(readies(run)) == 2, 60, "the reloaded page")
            back_after = time.monotonic() - killed_at
            second = readies(run)[1]
            assert second["load"] == 2 and second["echo"] == {"load": 2}, second
            assert run.proc.poll() is None, "the program ended"
            print(f"page back {back_after:.2f} s after the kill")
        finally:
            run.stop()
            below.close()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_page_comes_back_after_its_web_process_is_killed]))
