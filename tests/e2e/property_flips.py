"""Another client of the test's display that writes the settings manager's
property over and over, a few properties in turn, each write waited for by
the server: at a pace, or as fast as the server takes them. A process of
its own, so that a test still acts (and can end it) while the display does
not answer.

    with PropertyFlips(desktop, [SCALE_0, SCALE_1], writes=800, every=0.01) as flips:
        ...
        harness.wait_until(flips.done, timeout, "the last write")

The program (run through Debian's python3, X through ctypes) says "ready"
once connected, then writes, and says "wrote" after its last write."""
import os
import sys
import time

import harness


class PropertyFlips(harness.Helper):
    """`writes` writes of `properties` in turn (the last one written is
    properties[(writes - 1) % len]), one every `every` s, or flat out at 0."""

    def __init__(self, desktop, properties, writes, every=0.0):
        self.desktop = desktop
        super().__init__(__file__, [str(writes), str(every), *(p.hex() for p in properties)],
                         "the writing client to connect")

    def __enter__(self):
        return self.start(dict(os.environ, DISPLAY=self.desktop.display))

    def __exit__(self, *exc):
        self.stop()

    def done(self):
        return "wrote" in self.output()


def write(writes, every, properties):
    from xsettings_property import SettingsWriter

    with SettingsWriter(os.environ["DISPLAY"]) as writer:
        manager = writer.manager()
        print("ready", flush=True)
        began = time.monotonic()
        for i in range(writes):
            ahead = began + i * every - time.monotonic()
            if ahead > 0:
                time.sleep(ahead)
            writer.write(properties[i % len(properties)], manager)
    print("wrote", flush=True)


if __name__ == "__main__":
    write(int(sys.argv[1]), float(sys.argv[2]), [bytes.fromhex(p) for p in sys.argv[3:]])
