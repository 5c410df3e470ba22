"""A settings daemon of the tests' own: an XSETTINGS manager that announces
whatever bytes it is given, as xsettingsd cannot (it writes only what it can
parse). It takes _XSETTINGS_S0, writes its _XSETTINGS_SETTINGS from a file
and tells the root window's clients with a MANAGER client message, as a
daemon that starts or restarts does; on SIGHUP it writes the file's bytes
again, as a change of its settings. It ends on SIGTERM or when another
manager takes the selection, its window going with it.

    with SettingsManager(desktop, settings_property(integer(SCALE, 0))) as manager:
        ...
        manager.announce(settings_property(integer(SCALE, 1)))

The program (run through Debian's python3, X through ctypes) says "ready"
once it has announced, and "announced" after each change."""
import ctypes
import os
import select
import signal
import sys
import tempfile

import harness


class SettingsManager(harness.Helper):
    def __init__(self, desktop, data):
        self.desktop = desktop
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "settings")
        self._write(data)
        super().__init__(__file__, [self.path], "the settings manager to announce")

    def __enter__(self):
        return self.start(dict(os.environ, DISPLAY=self.desktop.display))

    def __exit__(self, *exc):
        self.stop()
        self.folder.cleanup()

    def _write(self, data):
        with open(self.path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(self.path + ".tmp", self.path)

    def announce(self, data):
        """Writes `data` as the manager's settings; returns once it has."""
        done = self.output().count("announced")
        self._write(data)
        self.proc.send_signal(signal.SIGHUP)
        harness.wait_until(lambda: self.output().count("announced") > done, 30, "the manager's announcement")


def serve(path):
    from xlib import CLIENT_MESSAGE, X, XEvent
    from xsettings_property import write_property

    X.XCreateSimpleWindow.restype = ctypes.c_ulong
    X.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    X.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]

    # Set before "ready": the test may signal at once.
    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_read, False)
    os.set_blocking(wake_write, False)
    signal.set_wakeup_fd(wake_write)
    hangups = []
    signal.signal(signal.SIGHUP, lambda *_: hangups.append(1))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    d = X.XOpenDisplay(None)
    if not d:
        sys.exit("no display")
    root = X.XDefaultRootWindow(d)
    selection = X.XInternAtom(d, b"_XSETTINGS_S0", False)
    window = X.XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0)

    def write():
        with open(path, "rb") as f:
            write_property(d, window, f.read())

    write()
    X.XSetSelectionOwner(d, selection, window, 0)
    if X.XGetSelectionOwner(d, selection) != window:
        sys.exit("another manager kept the selection")
    message = XEvent()
    message.xclient.type = CLIENT_MESSAGE
    message.xclient.window = root
    message.xclient.message_type = X.XInternAtom(d, b"MANAGER", False)
    message.xclient.format = 32
    message.xclient.data[:3] = [0, selection, window]
    X.XSendEvent(d, root, False, 1 << 17, ctypes.byref(message))  # StructureNotifyMask
    X.XSync(d, False)
    print("ready", flush=True)

    event = XEvent()
    while True:
        readable, _, _ = select.select([X.XConnectionNumber(d), wake_read], [], [])
        if wake_read in readable:
            os.read(wake_read, 64)
        while hangups:
            hangups.pop()
            write()
            print("announced", flush=True)
        while X.XPending(d):
            X.XNextEvent(d, ctypes.byref(event))
            if event.type == 29:  # SelectionClear: another manager took over
                return


if __name__ == "__main__":
    serve(sys.argv[1])
