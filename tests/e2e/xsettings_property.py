"""The settings manager's _XSETTINGS_SETTINGS property byte by byte, as a
settings daemon lays it out (least significant byte first), and written by
any client on the display: XSETTINGS lets every client write the manager's
property, and a daemon may write anything at all.

    with SettingsWriter(desktop.display) as writer:
        writer.write(settings_property(integer(SCALE, 0)))"""
import ctypes
import struct

from xlib import X

X.XGetSelectionOwner.restype = ctypes.c_ulong
X.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XExtendedMaxRequestSize.restype = X.XMaxRequestSize.restype = ctypes.c_long
X.XExtendedMaxRequestSize.argtypes = X.XMaxRequestSize.argtypes = [ctypes.c_void_p]

SCALE = "Gdk/WindowScalingFactor"
INTEGER, STRING = 0, 1


def setting(kind, name, value):
    """One setting: its type, name, serial and `value` (bytes as laid out)."""
    name = name.encode()
    return struct.pack("<BxH", kind, len(name)) + name + b"\0" * (-len(name) % 4) + struct.pack("<I", 0) + value


def integer(name, value):
    return setting(INTEGER, name, struct.pack("<i", value))


def string(name, value):
    value = value.encode()
    return setting(STRING, name, struct.pack("<I", len(value)) + value + b"\0" * (-len(value) % 4))


def unknown_type(name="Gtk/Unknown"):
    """A setting of a type GDK does not know, as long as an integer."""
    return setting(7, name, b"\0" * 4)


def settings_property(*settings):
    return struct.pack("<B3xII", 0, 1, len(settings)) + b"".join(settings)


def property_of(settings):
    """The property of `settings` ({name: integer}, as xsettingsd takes them)."""
    return settings_property(*(integer(name, value) for name, value in settings.items()))


def large_property(scale, size):
    """About `size` bytes of integer settings whose names GDK does not know
    (no two alike), the window scale `scale` last among them."""
    many = [integer(f"Z/{i:07}", i) for i in range(size // 24)]
    return settings_property(*many, integer(SCALE, scale))


def write_property(display, window, data):
    """Replaces `window`'s _XSETTINGS_SETTINGS with `data`. A request holds
    at most 16 MiB: more is written in parts, each a change that clients
    watching the window see as the property cut short."""
    atom = X.XInternAtom(display, b"_XSETTINGS_SETTINGS", False)
    part = (X.XExtendedMaxRequestSize(display) or X.XMaxRequestSize(display)) * 4 - 1024
    for at in range(0, max(len(data), 1), part):
        chunk = data[at:at + part]
        X.XChangeProperty(display, window, atom, atom, 8, 2 if at else 0, chunk, len(chunk))  # append, replace
    X.XSync(display, False)


class SettingsWriter:
    """A client of the display named `name` (":1") that writes settings
    properties, on the settings manager's window unless told another."""

    def __init__(self, name):
        self.display = X.XOpenDisplay(name.encode())
        assert self.display, f"no display {name}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        X.XCloseDisplay(self.display)

    def owner(self):
        """The settings manager's window; 0 where there is none."""
        return X.XGetSelectionOwner(self.display, X.XInternAtom(self.display, b"_XSETTINGS_S0", False))

    def manager(self):
        owner = self.owner()
        assert owner, "no settings manager on the desktop"
        return owner

    def write(self, data, window=None):
        write_property(self.display, window or self.manager(), data)
