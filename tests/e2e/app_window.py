"""A plain app window for the window-manager tests (run under Debian's
python3-gi by harness.GtkClient): titled argv[1], 400x300 at argv[2],argv[3],
kept above other windows when argv[4] is "above". Says "ready" once shown
and "key <name>" for each key it receives."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
window = Gtk.Window(title=title)
window.set_default_size(400, 300)
window.move(x, y)
window.set_keep_above(sys.argv[4:] == ["above"])
window.connect("key-press-event", lambda w, e: print("key", Gtk.accelerator_name(e.keyval, 0), flush=True))
window.connect("map-event", lambda *a: print("ready", flush=True))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
