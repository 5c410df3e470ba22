"""A drag source in another X client, for drops on the program's window.

`DragSource` starts this file as a small GTK program (through Debian's
python3-gi) that shows a square at a given place on the test's display and
offers, when dragged, either URIs as text/uri-list (web links or files) or
text as text/plain. `drag_to` drives the drag with xdotool, the way a user
would: press on the square, move with the button held, release over the
target. The GTK side reports on its standard output, one line each:
"ready", "begin", "data <target>" for each data request, and "end" or
"failed <reason>" when the drag is over.

    with DragSource(desktop, uris=["http://127.0.0.1:8000/"]) as source:
        source.drag_to(400, 20, hover_until=lambda: the_target_has_seen_it())
        assert source.wait_end() == "end"
"""
import os
import subprocess
import sys

import harness

TITLE = "zarvel-e2e-drag-source"
SIZE = 60


class DragSource(harness.GtkClient):
    def __init__(self, desktop, uris=None, text=None, position=(20, 700)):
        if (uris is None) == (text is None):
            raise ValueError("offer either uris or text")
        self.position = position
        offer = ["--uris", "\n".join(uris)] if uris is not None else ["--text", text]
        super().__init__(desktop, __file__, ["--at", "%d,%d" % position, *offer], TITLE, "the drag source")

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.desktop.display),
                       check=True)

    def drag_to(self, x, y, hover_until=None, timeout=60, steps=12):
        """Presses on the square, moves to (x, y) in screen pixels with the
        button held, hovers there until `hover_until()` is true (the target
        has seen the drag), then releases."""
        sx, sy = self.position[0] + SIZE // 2, self.position[1] + SIZE // 2
        self._xdotool("mousemove", sx, sy)
        self._xdotool("mousedown", 1)
        # Past GTK's drag threshold first, so the drag begins at the source.
        self._xdotool("mousemove", sx + 12, sy + 12)
        harness.wait_until(lambda: "begin" in self.output(), 60, "the drag to begin")
        for i in range(1, steps + 1):
            self._xdotool("mousemove", "--sync", sx + (x - sx) * i // steps, sy + (y - sy) * i // steps)
        if hover_until:
            # The source looks for the window under the pointer only when the
            # pointer moves, and a window may start taking input only once
            # the pointer is over it: keep moving by a pixel until it has.
            wiggle = [0]

            def seen():
                if hover_until():
                    return True
                wiggle[0] ^= 1
                self._xdotool("mousemove", x + wiggle[0], y)
                return False

            harness.wait_until(seen, timeout, "the target to see the drag", interval=0.1)
        self._xdotool("mouseup", 1)

    def wait_end(self, timeout=60):
        """"end", or "failed <reason>" when the target refused the drop."""
        def done():
            return next((line for line in self.output() if line == "end" or line.startswith("failed")), None)
        result = harness.wait_until(done, timeout, "the drag to end")
        # GTK reports a failure before the end: give the end a moment to come.
        harness.wait_until(lambda: "end" in self.output(), timeout, "the drag to end")
        return result


def _run_source(argv):
    import gi
    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk

    opts = dict(zip(argv[::2], argv[1::2]))
    x, y = (int(v) for v in opts["--at"].split(","))
    uris = opts["--uris"].split("\n") if "--uris" in opts else None
    text = opts.get("--text")

    def say(line):
        print(line, flush=True)

    window, box = harness.gtk_square(Gtk, TITLE, SIZE, x, y, "drag")
    if uris is not None:
        targets = [Gtk.TargetEntry.new("text/uri-list", 0, 0)]
    else:
        targets = [Gtk.TargetEntry.new(t, 0, 1) for t in ("text/plain;charset=utf-8", "UTF8_STRING", "text/plain")]
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets,
                        Gdk.DragAction.COPY | Gdk.DragAction.LINK | Gdk.DragAction.MOVE)

    def on_get(_widget, _context, selection, info, _time):
        say("data " + selection.get_target().name())
        if info == 0:
            selection.set_uris(uris)
        else:
            selection.set_text(text, -1)

    box.connect("drag-begin", lambda *_: say("begin"))
    box.connect("drag-data-get", on_get)
    box.connect("drag-failed", lambda _w, _c, result: say(f"failed {result.value_nick}") or False)
    box.connect("drag-end", lambda *_: say("end"))
    window.connect("map-event", lambda *_: say("ready") or False)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    _run_source(sys.argv[1:])
