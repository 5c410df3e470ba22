"""A drop target in another X client, for drags out of the program's window.

`DropTarget` starts this file as a small GTK program (through Debian's
python3-gi) that shows a square at a given place on the test's display and
takes drops of text/uri-list, copying nothing. It reports on its standard
output, one line each: "ready", "motion" while a drag moves over it (the
drag source has its answer then), and "drop <uri> <uri> ..." for each drop.

    with DropTarget(desktop) as target:
        ... drag onto target.centre() ...
        assert target.wait_drop() == ["file:///..."]
"""
import sys

import harness

TITLE = "zarvel-e2e-drop-target"
SIZE = 120


class DropTarget(harness.GtkClient):
    def __init__(self, desktop, position=(900, 500)):
        self.position = position
        super().__init__(desktop, __file__, ["%d,%d" % position], TITLE, "the drop target")

    def centre(self):
        return self.position[0] + SIZE // 2, self.position[1] + SIZE // 2

    def motions(self):
        return self.output().count("motion")

    def drops(self):
        return [line.split(" ")[1:] for line in self.output() if line.startswith("drop")]


def _run_target(at):
    import gi
    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk

    x, y = (int(v) for v in at.split(","))
    window, box = harness.gtk_square(Gtk, TITLE, SIZE, x, y, "drop")
    box.drag_dest_set(Gtk.DestDefaults.DROP, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)

    def on_motion(_widget, context, _x, _y, time):
        Gdk.drag_status(context, Gdk.DragAction.COPY, time)
        print("motion", flush=True)
        return True

    box.connect("drag-motion", on_motion)
    box.connect("drag-data-received",
                lambda _w, _c, _x, _y, selection, _i, _t: print("drop " + " ".join(selection.get_uris()), flush=True))
    window.connect("map-event", lambda *_: print("ready", flush=True) or False)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    _run_target(sys.argv[1])
