"""Two more clients of the test's display, each asking the X server one
small question after another (GetInputFocus) and timing the answers: what
any other client on the desktop waits while the program works. A server held
by one client answers no other until it lets go, so the wait that counts is
the longest the two waited at once: one client's own turn for a processor
on a busy machine leaves the other answered.

    with RoundTrips(desktop) as trips:
        trips.reading()          # the wait so far, from now on counted anew
        ...
        longest, waiting = trips.reading()

The program (run through Debian's python3, X through ctypes) asks on
threads of its own, so that it still says how long a question in flight
has waited while the server does not answer."""
import re
import sys
import threading
import time

from reading_helper import ReadingHelper, answer_readings, block_reading_signals


class RoundTrips(ReadingHelper):
    def __init__(self, desktop):
        super().__init__(desktop, __file__, "the timing client", re.compile(r"longest ([\d.]+) waiting ([\d.]+)"))

    def reading(self):
        """(longest wait of both clients at once, longest wait of a question
        still in flight), in ms, since the last reading; the longest is
        counted anew from here."""
        longest, waiting = self.read()
        return float(longest), float(waiting)


def serve():
    import collections
    import ctypes

    from xlib import X

    X.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    lock = threading.Lock()
    asking = [None, None]  # when each client's question in flight was asked
    answered = [collections.deque(maxlen=64), collections.deque(maxlen=64)]  # each one's last (asked, answered)
    longest = [0.0]

    def shared(mine, other):
        """How long (asked, answered) `mine` overlaps the other client's
        questions, answered or in flight."""
        asked, now = mine
        spans = list(answered[other]) + ([(asking[other], now)] if asking[other] is not None else [])
        return max((min(now, end) - max(asked, start) for start, end in spans), default=0.0)

    def ask(me, d):
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        while True:
            asked = time.monotonic()
            with lock:
                asking[me] = asked
            X.XGetInputFocus(d, ctypes.byref(focus), ctypes.byref(revert))  # a round trip
            now = time.monotonic()
            with lock:
                asking[me] = None
                answered[me].append((asked, now))
                longest[0] = max(longest[0], shared((asked, now), 1 - me))
            # A question every millisecond or so: a held server is seen at
            # once, and the server has time for everyone else.
            time.sleep(0.001)

    def report():
        with lock:
            # Read under the lock: a question asked after it would count
            # as waiting for less than nothing.
            now = time.monotonic()
            waiting = max((now - a for a in asking if a is not None), default=0.0)
            print(f"longest {longest[0] * 1000:.1f} waiting {waiting * 1000:.1f}", flush=True)
            longest[0] = 0.0

    block_reading_signals()
    for me in (0, 1):
        d = X.XOpenDisplay(None)
        if not d:
            sys.exit("no display")
        threading.Thread(target=ask, args=(me, d), daemon=True).start()
    print("ready", flush=True)
    answer_readings(report)


if __name__ == "__main__":
    serve()
