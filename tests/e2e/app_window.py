"""A plain app window for the window-manager tests (run under Debian's
python3-gi by harness.GtkClient): titled argv[1], 400x300 at argv[2],argv[3],
kept above other windows when argv[4] is "above", or shown full screen in
white when it is "fullscreen". Says "ready" once shown, "key <name>" for
each key it receives and "press" for each button pressed on it."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
kind = sys.argv[4] if len(sys.argv) > 4 else ""
window = Gtk.Window(title=title)
window.set_default_size(400, 300)
window.move(x, y)
window.set_keep_above(kind == "above")
if kind == "fullscreen":
    style = Gtk.CssProvider()
    style.load_from_data(b"window { background: #ffffff; }")
    window.get_style_context().add_provider(style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window.fullscreen()
window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
window.connect("key-press-event", lambda w, e: print("key", Gtk.accelerator_name(e.keyval, 0), flush=True))
window.connect("button-press-event", lambda *a: print("press", flush=True))
window.connect("map-event", lambda *a: print("ready", flush=True))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
