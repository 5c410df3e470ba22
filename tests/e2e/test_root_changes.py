"""Under openbox, with the program running and having asked for
always-on-top and for the keyboard focus (both answered on its event-loop
thread, whose display connection is read seldom), a run of changes to a
property of the root leaves the X server's memory where it was. The server
keeps every notification a connection has selected until that connection
reads it, and a window manager changes root properties at every focus
change and restack."""
import ctypes
import sys
import time

import harness
from xlib import X

# No greeting card, and a pill that neither peeks nor opens on hover: the
# island stays as it is while the server's memory is measured.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
(() => {
  const key = 'zarvel.settings';
  const s = JSON.parse(localStorage.getItem(key) || '{}');
  s.features = Object.assign({}, s.features, { greeting: false });
  Object.assign(s, { openOn: 'click', peek: false });
  localStorage.setItem(key, JSON.stringify(s));
})();
afterLoad(async () => {
  const api = window.__ZARVEL__;
  let asked = false;
  // The test hovers the pill once the island is in openbox's frame: only a
  // raise from within the frame reads the window manager's list.
  await api.event.listen('hover', async (e) => {
    if (asked || !e || e.payload !== true) return;
    asked = true;
    await api.core.invoke('set_always_on_top', { on: true });
    await api.core.invoke('keyboard_focus', { take: true });
    await api.core.invoke('keyboard_focus', { take: false });
    report('asked');
  });
  report('ready');
});
"""

XA_CARDINAL, PROP_MODE_REPLACE = 6, 0

# Measured on Xvfb under openbox, the server's anonymous resident memory: a
# connection that never reads its root notifications costs it about 35 bytes
# a change, linearly, some 17 MB over MEASURED changes. The connections that
# do read them, some only once a second (the program's sampler), leave
# notifications waiting for a moment: the measured burst then grew the
# server by 0.5 to 2.5 MB, five runs side by side included. The warm-up
# takes the server's heap to that height first; the margin lies well above
# that, and well below a third of the growth of one connection never read.
WARM_UP = 100_000
MEASURED = 500_000
MARGIN_KIB = 6 * 1024
CHUNK = 1_000


def anon_kib(pid):
    """The process's anonymous resident memory: its heap, where the server
    keeps what it has not yet sent. Unlike Pss, not moved by other processes
    mapping the same libraries."""
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("RssAnon:"):
            return int(line.split()[1])
    raise AssertionError(f"no RssAnon for process {pid}")


def framed(p):
    """Whether the island's window lies in a window manager's frame."""
    tree = p.x("xwininfo", "-tree", "-id", p.wid)
    parent = next(line for line in tree.splitlines() if "Parent window id:" in line)
    return "(the root window)" not in parent


class RootChanger:
    """A test X client that changes one property of the root, in bursts."""

    def __init__(self, display):
        self.d = X.XOpenDisplay(display.encode())
        assert self.d, "cannot open the test display"
        self.root = X.XDefaultRootWindow(self.d)
        self.name = X.XInternAtom(self.d, b"ZARVEL_TEST_TICK", 0)
        self.value = (ctypes.c_long * 1)()

    def close(self):
        X.XCloseDisplay(self.d)

    def burst(self, changes):
        """`changes` changes; returns once the server has handled them all.
        Each chunk is waited for before the next goes out, so the server
        goes at this client's pace and the readers keep up with it."""
        for i in range(changes):
            self.value[0] = i
            X.XChangeProperty(self.d, self.root, self.name, XA_CARDINAL, 32, PROP_MODE_REPLACE, self.value, 1)
            if i % CHUNK == CHUNK - 1:
                X.XSync(self.d, 0)
        X.XSync(self.d, 0)


def test_root_changes_leave_the_server_flat(binary):
    with harness.Desktop(window_manager=True) as desktop, harness.Program(binary, desktop, SCRIPT) as p:
        harness.wait_until(lambda: framed(p), 20, "the island in openbox's frame")
        p.x("xdotool", "mousemove", *p.pill_centre())
        harness.wait_until(lambda: p.reports("asked"), 30, "always-on-top and the keyboard focus asked for")
        changer = RootChanger(desktop.display)
        try:
            server = desktop.server_pid
            started = time.monotonic()
            changer.burst(WARM_UP)
            before = anon_kib(server)
            changer.burst(MEASURED)
            after = anon_kib(server)
            print(f"X server anonymous memory: {before} KiB after {WARM_UP} changes, {after} KiB after "
                  f"{MEASURED} more ({after - before:+d} KiB, {time.monotonic() - started:.1f} s)")
            assert after - before < MARGIN_KIB, \
                f"the X server grew by {after - before} KiB over {MEASURED} root property changes"
        finally:
            changer.close()


if __name__ == "__main__":
    sys.exit(harness.main([test_root_changes_leave_the_server_flat]))
