"""The tray icon outlives its session bus: with a private bus and a stand-in
tray host on it, the icon registers and the page learns of the tray; the bus
stops (the tray host goes with it) and the program keeps running, the page
hears that the tray is gone; the bus and a new tray host start again on the
same address, and the icon registers with it and the page hears of the tray
again."""
import os
import sys

import harness
from test_bus_restart import SessionBus
from test_monitors import events

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  await api.event.listen('env', (e) => report('event', { event: e.event, payload: e.payload }));
  await api.core.invoke('app_ready', {});
  report('ready');
});
"""

ITEM = "/org/ayatana/NotificationItem/main_tray"
LOST = "tray: the icon is gone with the session bus"


class TrayHost(harness.Helper):
    """tray_host.py on `bus`, running."""

    def __init__(self, bus):
        super().__init__(os.path.join(os.path.dirname(__file__), "tray_host.py"), [], "the tray host")
        self.start(bus.env, timeout=60)

    def items(self):
        """The object paths of the items registered with this host."""
        return [line.split()[-1] for line in self.output() if line.startswith("registered ")]


def wait_running(run, predicate, what):
    """Waits for `predicate`, failing at once when the program ends first."""
    def check():
        if run.proc.poll() is not None:
            raise AssertionError(f"the program ended with {run.proc.returncode} before {what}")
        return predicate()

    harness.wait_until(check, 60, what)


def tray_states(run):
    """The "tray" field of every "env" the page heard, None where unset."""
    return [p.get("tray") for p in events(run, "env")]


def test_the_tray_icon_comes_back_with_the_session_bus(binary):
    with harness.Desktop() as desktop, SessionBus() as bus:
        session = harness.Session(binary, desktop)
        bus.start()
        hosts = [TrayHost(bus)]
        run = session.start(SCRIPT, extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        try:
            run.wait_message("ready")
            wait_running(run, lambda: hosts[0].items() == [ITEM], "the icon at the tray host")
            wait_running(run, lambda: True in tray_states(run), "the page told of the tray")

            # The tray host ends with its bus, as a panel's does.
            bus.stop()
            wait_running(run, lambda: tray_states(run)[-1:] == [False], "the page told that the tray is gone")

            bus.start()
            hosts.append(TrayHost(bus))
            wait_running(run, lambda: hosts[1].items() == [ITEM], "the icon at the new tray host")
            wait_running(run, lambda: tray_states(run)[-1:] == [True], "the page told that the tray is back")

            log = session.log_text().splitlines()
            assert log.count(LOST) == 1, log
            shown = [line for line in log if line.startswith("tray retry: the icon is shown (attempt ")]
            assert len(shown) == 1 and log.index(LOST) < log.index(shown[0]), log
            assert run.proc.poll() is None, "the program ended after the bus came back"
        except AssertionError:
            print(run.output_text(), file=sys.stderr)
            raise
        finally:
            for host in hosts:
                host.stop()
            run.stop()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_the_tray_icon_comes_back_with_the_session_bus]))
