"""A helper of the tests on a test desktop's display (harness.Helper) that
says where it stands whenever it gets SIGUSR1: one line, in a form of its
own.

The helper's side, which asks the X server on threads of its own:

    block_reading_signals()     # before any thread starts
    ...start the threads...
    print("ready", flush=True)
    answer_readings(report)     # report() prints the line

A signal sent to a process goes to any of its threads that does not block
it, and Python runs the handler on the main thread only: one taken by
another thread left the main thread asleep in signal.pause(), and the
reading unanswered for good (17 of 300 readings in a row on a busy
machine, then none)."""
import os
import signal

import harness


READING_SIGNALS = {signal.SIGUSR1, signal.SIGTERM}


def block_reading_signals():
    """Blocks SIGUSR1 and SIGTERM on this thread and every thread it starts
    from now on."""
    signal.pthread_sigmask(signal.SIG_BLOCK, READING_SIGNALS)


def answer_readings(report):
    """Calls `report` for each SIGUSR1 the process gets, on this thread, and
    ends the process at SIGTERM."""
    while True:
        if signal.sigwait(READING_SIGNALS) == signal.SIGTERM:
            os._exit(0)
        report()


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
