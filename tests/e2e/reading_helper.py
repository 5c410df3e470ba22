"""A helper of the tests on a test desktop's display (harness.Helper) that
says where it stands whenever it gets SIGUSR1: one line, in a form of its
own."""
import os
import signal

import harness


class ReadingHelper(harness.Helper):
    """`reading`: the compiled pattern of the helper's line."""

    def __init__(self, desktop, script, what, reading):
        self.desktop, self.pattern = desktop, reading
        super().__init__(script, [], what)

    def __enter__(self):
        return self.start(dict(os.environ, DISPLAY=self.desktop.display))

    def __exit__(self, *exc):
        self.stop()

    def read(self):
        """The groups of the line the helper says next."""
        done = len(self.output())
        self.proc.send_signal(signal.SIGUSR1)
        line = harness.wait_until(lambda: next((l for l in self.output()[done:] if self.pattern.fullmatch(l)), None),
                                  30, f"a reading of {self.what}")
        return self.pattern.fullmatch(line).groups()
