"""The cover test with the real program: a full-screen window made active
tucks the island ("cover" true), but the desktop's own background, made
active the way a click on the desktop does on Xfce, LXDE, MATE or Cinnamon,
never does."""
import ctypes
import itertools
import os
import subprocess
import sys

import harness

# The island of this test: 200x40 CSS px at the window's top, 260 px in.
ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}

SCRIPT = harness.SCRIPT_PRELUDE + r"""
// The front end's own island must not move ours: its reports are dropped.
const api = window.__ZARVEL__;
const invoke = api.core.invoke.bind(api.core);
api.core.invoke = (cmd, args) => (cmd === 'set_hit_rect') ? Promise.resolve(null) : invoke(cmd, args);
afterLoad(async () => {
  await api.event.listen('cover', (e) => report('cover', { covered: e.payload }));
  await invoke('set_hit_rect', ISLAND);
  report('ready');
});
""".replace("ISLAND", str(ISLAND).replace("'", '"'))


def x11(desktop, *args):
    return subprocess.run(list(map(str, args)), env=dict(os.environ, DISPLAY=desktop.display), check=True,
                          capture_output=True, text=True).stdout


def full_screen_window(desktop, name):
    """A plain full-screen X window at 0,0 titled `name`, and its id."""
    proc = subprocess.Popen(["xev", "-name", name, "-geometry", f"{desktop.width}x{desktop.height}+0+0"],
                            env=dict(os.environ, DISPLAY=desktop.display), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return proc, desktop.window_id(name)


def make_active(desktop, wid):
    """Sets the root's _NET_ACTIVE_WINDOW as a window manager does on
    activation (none runs here). xprop cannot write the WINDOW type it has."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xa_window, prop_mode_replace = 33, 0
    display = xlib.XOpenDisplay(desktop.display.encode())
    assert display, "cannot open the test display"
    value = (ctypes.c_long * 1)(int(wid, 0))  # Xlib passes 32-bit items as longs
    xlib.XChangeProperty(display, xlib.XDefaultRootWindow(display),
                         xlib.XInternAtom(display, b"_NET_ACTIVE_WINDOW", 0), xa_window, 32,
                         prop_mode_replace, value, 1)
    xlib.XCloseDisplay(display)


def covers(run):
    return [m["covered"] for m in run.messages() if m.get("kind") == "cover"]


def wait_cover(run, covered, after, what):
    harness.wait_until(lambda: covered in covers(run)[after:], 30, what)


def test_the_desktop_background_never_covers(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        background, background_id = full_screen_window(desktop, "zarvel desktop background")
        x11(desktop, "xprop", "-id", background_id, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set",
            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP")
        editor, editor_id = full_screen_window(desktop, "zarvel editor")
        run = session.start(SCRIPT)
        try:
            run.wait_message("ready")
            make_active(desktop, background_id)
            wait_cover(run, False, 0, "the first answer with the desktop in front")

            make_active(desktop, editor_id)
            wait_cover(run, True, 0, "a full-screen window covering the island")

            seen = len(covers(run))
            make_active(desktop, background_id)
            wait_cover(run, False, seen, "the desktop in front no longer covering")
            # The same answer may come twice (the page's replay of the cached
            # answer can meet the live one); what counts is the order of states.
            states = [covered for covered, _ in itertools.groupby(covers(run))]
            assert states == [False, True, False], covers(run)
        finally:
            run.stop()
            for proc in (background, editor):
                proc.terminate()
                proc.wait(timeout=10)
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_the_desktop_background_never_covers]))
