"""Under openbox, with the program running and having asked for
always-on-top and for the keyboard focus (both answered on its event-loop
thread, whose display connection is read seldom), a run of changes to a
property of the root leaves the X server's memory where it was. The server
keeps every notification a connection has selected until that connection
reads it, and a window manager changes root properties at every focus
change and restack.

The changes come at a window manager's pace, not flat out, and the server's
memory is read once the connections that read their notifications have
caught up: what the server still holds then is held for a connection that
never reads them (see RATE below)."""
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
# connection that never reads its root notifications costs it 32 to 38 bytes
# a change, in a straight line, 6 to 7.5 MB over MEASURED changes, eight
# runs side by side beside a busy loop on every core included.
#
# The changes are paced, RATE a second, by this client's clock and a round
# trip per CHUNK. A window manager writes root properties at human rates,
# never flat out; sent flat out, the changes leave the program's connections
# that do read their notifications (the sampler's only once a second) behind
# for a moment, and the server's buffers for them swing between 0 and 16 MB,
# down as well as up, with no trend: on a busy machine that swing failed the
# test against a 6 MB margin. Paced, the readers keep up (the server stayed
# within 0.3 MB over 600,000 changes, within 0.2 MB over MEASURED eight runs
# side by side on a busy machine) while a connection never read grows it as
# before. Each reading is also taken once the readers have caught up: after
# two of the sampler's periods, when the server's memory has stopped
# falling. The warm-up takes the server's heap to its height first; the
# margin lies below a third of the growth of one connection never read.
RATE = 5_000
WARM_UP = 10_000
MEASURED = 200_000
MARGIN_KIB = 2 * 1024
CHUNK = 100
# A reading waits at least two of the sampler's one-second periods, then
# until the memory has not fallen for QUIET seconds (at most SETTLE_LIMIT).
SETTLE_MIN, QUIET, SETTLE_LIMIT = 2.5, 1.5, 20


def anon_kib(pid):
    """The process's anonymous resident memory: its heap, where the server
    keeps what it has not yet sent. Unlike Pss, not moved by other processes
    mapping the same libraries."""
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("RssAnon:"):
            return int(line.split()[1])
    raise AssertionError(f"no RssAnon for process {pid}")


def settled_anon_kib(pid):
    """The server's anonymous memory once the connections that read their
    notifications have read them: what the server still keeps then is kept
    for a connection that does not read."""
    started = time.monotonic()
    lowest, lowest_at = anon_kib(pid), started
    while True:
        time.sleep(0.25)
        now, kib = time.monotonic(), anon_kib(pid)
        if kib < lowest:
            lowest, lowest_at = kib, now
        if (now - started >= SETTLE_MIN and now - lowest_at >= QUIET) or now - started >= SETTLE_LIMIT:
            return lowest


def framed(p):
    """Whether the island's window lies in a window manager's frame."""
    tree = p.x("xwininfo", "-tree", "-id", p.wid)
    parent = next(line for line in tree.splitlines() if "Parent window id:" in line)
    return "(the root window)" not in parent


class RootChanger:
    """A test X client that changes one property of the root, RATE times a
    second at most."""

    def __init__(self, display):
        self.d = X.XOpenDisplay(display.encode())
        assert self.d, "cannot open the test display"
        self.root = X.XDefaultRootWindow(self.d)
        self.name = X.XInternAtom(self.d, b"ZARVEL_TEST_TICK", 0)
        self.value = (ctypes.c_long * 1)()

    def close(self):
        X.XCloseDisplay(self.d)

    def changes(self, count):
        """`count` changes, CHUNK at a time; returns once the server has
        handled them all. Each chunk waits for the server's answer to the
        one before (a round trip), and goes out no sooner than CHUNK / RATE
        seconds after it, by this client's clock: a slow machine slows the
        changes down, never crowds them together to catch up."""
        next_chunk = time.monotonic()
        for start in range(0, count, CHUNK):
            delay = next_chunk - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            next_chunk = time.monotonic() + CHUNK / RATE
            for i in range(start, min(start + CHUNK, count)):
                self.value[0] = i
                X.XChangeProperty(self.d, self.root, self.name, XA_CARDINAL, 32, PROP_MODE_REPLACE, self.value, 1)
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
            changer.changes(WARM_UP)
            before = settled_anon_kib(server)
            sent = time.monotonic()
            changer.changes(MEASURED)
            took = time.monotonic() - sent
            after = settled_anon_kib(server)
            print(f"X server anonymous memory: {before} KiB after {WARM_UP} changes, {after} KiB after "
                  f"{MEASURED} more at {MEASURED / took:.0f} a second ({after - before:+d} KiB, "
                  f"{(after - before) * 1024 / MEASURED:+.1f} bytes a change; {time.monotonic() - started:.1f} s)")
            assert after - before < MARGIN_KIB, \
                f"the X server grew by {after - before} KiB over {MEASURED} root property changes " \
                f"(more than {MARGIN_KIB} KiB): a connection holds root notifications it does not read"
        finally:
            changer.close()


if __name__ == "__main__":
    sys.exit(harness.main([test_root_changes_leave_the_server_flat]))
