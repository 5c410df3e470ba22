"""The events a peer's page gets, as the program's page got them, for the
benches that measure the program beside a peer doing the same work.

The program's page reports every event the host delivers to it, with the
page's clock (RECORDER_SCRIPT); a `Recording` cuts those reports into the
events before each measured state, timed from the first of them, and the
events during its window, timed from the moment the state was reached;
`send_in_time` sends events to the peer's page at the same times once, and
`replay` a window's events over and over. The peer's page gets them through
its stand-in host object (PEER_HOST_SCRIPT), which reads them from the
bench's server as server-sent events (/__events) and holds each kind until
the page first listens to it, as the program's host replays its cached
events when the page is ready.
"""
import collections
import threading
import time

# Put in the program's page after the test prelude (it uses `report`): wraps
# the bridge's delivery as soon as it exists, to see every event.
RECORDER_SCRIPT = r"""
(() => {
  const wrap = () => {
    const api = window.__ZARVEL__;
    if (!api || api.__recorded) return false;
    const deliver = api.__deliver;
    api.__deliver = (event, payload) => {
      report('event', { event, payload });
      return deliver(event, payload);
    };
    api.__recorded = true;
    return true;
  };
  if (!wrap()) document.addEventListener('DOMContentLoaded', wrap);
})();
"""

# The peer's host object, before the page's modules: invoke answers with
# nothing, events come from the bench's server, and `report` and `afterLoad`
# send to it.
PEER_HOST_SCRIPT = r"""
(() => {
  const listeners = new Map();
  const held = new Map();
  const deliver = (event, payload) => {
    for (const fn of listeners.get(event) || []) {
      try { fn({ event, payload }); } catch (e) { console.error(e); }
    }
  };
  window.__ZARVEL__ = {
    core: { invoke: () => Promise.resolve(null) },
    event: {
      listen: (name, fn) => {
        if (!listeners.has(name)) listeners.set(name, []);
        listeners.get(name).push(fn);
        const waiting = held.get(name) || [];
        held.delete(name);
        if (waiting.length) queueMicrotask(() => { for (const p of waiting) deliver(name, p); });
        return Promise.resolve(() => {});
      },
    },
  };
  new EventSource('/__events').onmessage = (m) => {
    const { event, payload } = JSON.parse(m.data);
    if (listeners.has(event)) return deliver(event, payload);
    if (!held.has(event)) held.set(event, []);
    held.get(event).push(payload);
  };
})();
const report = (kind, data) => navigator.sendBeacon('/__report',
  JSON.stringify(Object.assign({ kind, at: Date.now() }, data || {})));
const afterLoad = (fn) => window.addEventListener('load', () => {
  Promise.resolve().then(fn).catch((e) => report('error', { error: String(e && e.stack || e) }));
});
"""


class Recording:
    """The program's events of one start: for each measured state, the
    events before it and those during its window, with their times from the
    moment the state was reached. `ready` is set once taken (or failed, with
    `error`)."""

    def __init__(self, states):
        self.states = states
        self.ready = threading.Event()
        self.parts = {}  # state -> (events before it, events during its window)
        self.error = None

    def take(self, messages, reached, window):
        """`messages`: the page's reports; `reached`: the page's wall clock
        (ms) at each state; `window`: seconds measured in each state."""
        events = [m for m in messages if m.get("kind") == "event"]
        previous = 0.0
        for state in self.states:
            start = reached[state]
            end = start + 1000.0 * window
            before = [e for e in events if previous <= e["at"] < start]
            self.parts[state] = (
                [dict(e, t=e["at"] - before[0]["at"]) for e in before],
                [dict(e, t=e["at"] - start) for e in events if start <= e["at"] < end],
            )
            previous = end
        self.ready.set()

    def summary(self):
        """One line a state: how many events the peer gets before it and in
        its window, by name."""
        lines = []
        for state in self.states:
            before, during = self.parts[state]
            names = collections.Counter(e["event"] for e in during)
            each = ", ".join(f"{n} {name}" for name, n in sorted(names.items())) or "none"
            lines.append(f"  {state}: {len(before)} before it, in its window {each}")
        return "\n".join(lines)

    def failed(self, error):
        self.error = error
        self.ready.set()

    def wait(self):
        self.ready.wait()
        if self.error:
            raise RuntimeError(f"no recording: the program failed ({self.error})")


def send_in_time(send, events, stop):
    """Calls send(event, payload) for each of `events` at its time from now;
    whether all were sent before `stop` was set."""
    begun = time.monotonic()
    for e in events:
        wait = begun + e["t"] / 1000.0 - time.monotonic()
        if wait > 0 and stop.wait(wait):
            return False
        send(e["event"], e["payload"])
    return True


def replay(send, events, seconds, stop):
    """Sends `events` in time (send_in_time), again and again every
    `seconds` from the first start, until `stop` is set."""
    while not stop.is_set():
        begun = time.monotonic()
        if not send_in_time(send, events, stop) or not events:
            return
        if stop.wait(max(0.0, begun + seconds - time.monotonic())):
            return
