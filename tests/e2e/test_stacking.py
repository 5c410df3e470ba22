"""The keep-on-top raise with the real front end, without a window manager
and under openbox: a panel tab's tooltip (GTK's override-redirect window,
transient for the island) stays above the island through several of the
raises that come every second, and an app window kept above others, mapped
over the island, goes under it.

With ZARVEL_E2E_SHOTS set to a folder, the screen with the tooltip showing
is saved there."""
import ctypes
import os
import sys
import time

import harness
from xlib import X

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "zarvel notch"
APP = "zarvel stacking app"

# No greeting card, so the island rests at once and a hover opens the panel.
# Reports each "sys" reading (the raise follows each one), the island's mode,
# the centre of the first tab once the open panel has stopped moving, and
# each tab the pointer comes over.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
(() => {
  const key = 'zarvel.settings';
  const s = JSON.parse(localStorage.getItem(key) || '{}');
  s.features = Object.assign({}, s.features, { greeting: false });
  localStorage.setItem(key, JSON.stringify(s));
})();
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const { island } = await import(new URL('js/island.js', location.href).href);
  await api.event.listen('sys', () => report('sys'));
  let last = '';
  const look = async () => {
    if (island.mode === last) return;
    report('island', { mode: last = island.mode });
    if (last !== 'expanded') return;
    const moving = document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
    await Promise.all(moving.map((a) => a.finished.catch(() => null)));
    const r = document.querySelector('#island .exp-head .tabs button.tab').getBoundingClientRect();
    report('tab', { x: r.x + r.width / 2, y: r.y + r.height / 2 });
  };
  new MutationObserver(look).observe(document.body, { subtree: true, attributes: true });
  addEventListener('mouseover', (e) => {
    const tab = e.target.closest && e.target.closest('button.tab');
    if (tab) report('over-tab', { title: tab.title });
  }, true);
  look();
  report('ready');
});
"""


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Stacking:
    """The test display's stacking order, read with Xlib. A window that goes
    away between two reads answers as gone, not with Xlib's exit."""
    IS_VIEWABLE = 2

    def __init__(self, display):
        x = self.x = X
        ulong_p = ctypes.POINTER(ctypes.c_ulong)
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p, ctypes.POINTER(ulong_p),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ulong_p,
                                         ctypes.POINTER(ctypes.c_int), ulong_p, ulong_p,
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong))]
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self.ignore_errors)
        self.d = x.XOpenDisplay(display.encode())
        assert self.d, "cannot open the test display"
        self.root = x.XDefaultRootWindow(self.d)
        self.type_atom = x.XInternAtom(self.d, b"_NET_WM_WINDOW_TYPE", 0)
        self.tooltip_atom = x.XInternAtom(self.d, b"_NET_WM_WINDOW_TYPE_TOOLTIP", 0)

    def close(self):
        self.x.XCloseDisplay(self.d)

    def tree(self, w):
        """(parent, children bottom to top); None when the window is gone."""
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), \
            ctypes.c_uint()
        if not self.x.XQueryTree(self.d, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return None
        out = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return parent.value, out

    def order(self):
        return self.tree(self.root)[1]

    def top_level(self, w):
        """The window's ancestor among the root's children (its frame under a
        window manager)."""
        while True:
            parent = self.tree(w)[0]
            if parent == self.root:
                return w
            w = parent

    def viewable(self, w):
        a = XWindowAttributes()
        return bool(self.x.XGetWindowAttributes(self.d, w, ctypes.byref(a))) and a.map_state == self.IS_VIEWABLE

    def is_tooltip(self, w):
        actual, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ulong)()
        if self.x.XGetWindowProperty(self.d, w, self.type_atom, 0, 32, 0, 4, ctypes.byref(actual), ctypes.byref(fmt),
                                     ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0:
            return False
        types = [data[i] for i in range(count.value)] if data else []
        if data:
            self.x.XFree(data)
        return self.tooltip_atom in types

    def shown_tooltip(self):
        """The tooltip window on the screen, if one shows."""
        return next((w for w in reversed(self.order()) if self.viewable(w) and self.is_tooltip(w)), None)

    def above(self, upper, lower):
        """Whether top-level window `upper` lies above `lower`."""
        order = self.order()
        return upper in order and lower in order and order.index(upper) > order.index(lower)


class Program(harness.Program):
    """The program with SCRIPT, and the stacking order of its desktop."""

    def __init__(self, binary, desktop):
        super().__init__(binary, desktop, SCRIPT)

    def __enter__(self):
        super().__enter__()
        self.stacking = Stacking(self.desktop.display)
        return self

    def __exit__(self, *exc):
        self.stacking.close()
        super().__exit__(*exc)

    def wait_mode(self, mode):
        harness.wait_until(lambda: (self.reports("island") or [{}])[-1].get("mode") == mode, 30,
                           f"the island {mode}")

    def island(self):
        """The island's top-level window (its frame under a window manager)."""
        return self.stacking.top_level(int(self.wid))


def show_tab_tooltip(p):
    """Opens the panel by hovering the pill, rests the pointer on its first
    tab and returns the tooltip window once it shows."""
    p.wait_mode("idle")
    p.x("xdotool", "mousemove", *p.pill_centre())
    tab = harness.wait_until(lambda: p.reports("tab"), 30, "the open panel's tabs at rest")[-1]
    wx, wy, _, _ = p.desktop.window_geometry(TITLE)
    tx, ty = int(wx + tab["x"]), int(wy + tab["y"])
    p.x("xdotool", "mousemove", tx, ty)
    harness.wait_until(lambda: p.reports("over-tab"), 30, "the pointer over a tab")
    # GTK asks for a tooltip on the motion after the page named one: the
    # pointer moves a pixel to and fro until the tooltip shows.
    nudges = [0]

    def shown():
        tooltip = p.stacking.shown_tooltip()
        if not tooltip:
            nudges[0] += 1
            p.x("xdotool", "mousemove", tx + nudges[0] % 2, ty)
        return tooltip

    return harness.wait_until(shown, 30, "the tab's tooltip", interval=0.5)


def check_the_island_keeps_its_place(binary, window_manager):
    with harness.Desktop(window_manager=window_manager) as desktop, Program(binary, desktop) as p:
        tooltip = show_tab_tooltip(p)
        assert p.stacking.above(tooltip, p.island()), "the tooltip showed under the island"
        # Held for three raises (a "sys" reading comes before each) and at
        # least 2.5 s; at no moment under the island.
        shown_at, readings = time.monotonic(), len(p.reports("sys"))
        while time.monotonic() - shown_at < 2.5 or len(p.reports("sys")) < readings + 4:
            assert p.stacking.viewable(tooltip), "the tooltip went away"
            assert p.stacking.above(tooltip, p.island()), \
                f"the tooltip went under the island {time.monotonic() - shown_at:.1f} s after it showed"
            assert time.monotonic() - shown_at < 60, "no raise came in 60 s"
            time.sleep(0.05)
        p.shot("tooltip-" + ("openbox" if window_manager else "no-window-manager"))

        p.x("xdotool", "mousemove", p.desktop.width // 2, p.desktop.height - 10)
        p.wait_mode("idle")
        with harness.GtkClient(desktop, os.path.join(HERE, "app_window.py"), [APP, "500", "0", "above"], APP,
                               "the app window"):
            app_top = p.stacking.top_level(int(desktop.window_id(APP)))
            harness.wait_until(lambda: p.stacking.above(p.island(), app_top), 20, "the app window under the island")


def test_without_a_window_manager(binary):
    check_the_island_keeps_its_place(binary, window_manager=False)


def test_under_openbox(binary):
    check_the_island_keeps_its_place(binary, window_manager=True)


if __name__ == "__main__":
    sys.exit(harness.main([test_without_a_window_manager, test_under_openbox]))
