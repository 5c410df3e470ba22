"""The notification listener outlives its session bus: with a private
dbus-daemon and the mock notification service on it, a notification reaches
the page; the bus stops, and the page and the log hear that the listener is
lost; the bus starts again on the same address, the listener says it is
back, and a notification sent then reaches the page too."""
import os
import shutil
import subprocess
import sys
import tempfile

import harness
from test_monitors import SYSTEM_PYTHON, events, wait_event

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  for (const name of ['notif', 'notif-status']) {
    await api.event.listen(name, (e) => report('event', { event: e.event, payload: e.payload }));
  }
  await api.core.invoke('app_ready', {});
  report('ready');
});
"""


class SessionBus:
    """A private session bus at a fixed address with the mock notification
    service on it; stopped and started again at will."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zarvel-bus-")
        self.address = "unix:path=" + os.path.join(self.folder, "bus")
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.procs = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address={self.address}",
                                   "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs = [daemon]
        if not daemon.stdout.readline():
            raise AssertionError("dbus-daemon did not start")
        self.procs.append(subprocess.Popen([SYSTEM_PYTHON, "-m", "dbusmock", "--template", "notification_daemon"],
                                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        harness.wait_until(lambda: "org.freedesktop.Notifications" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"], env=self.env, capture_output=True, text=True).stdout,
            60, "the notification service")

    def stop(self):
        harness.stop_all(self.procs)
        self.procs = []

    def notify(self, title):
        subprocess.run(["notify-send", title, "body"], env=self.env, check=True, timeout=20)


def test_notifications_come_back_with_the_session_bus(binary):
    with harness.Desktop() as desktop, SessionBus() as bus:
        session = harness.Session(binary, desktop)
        bus.start()
        run = session.start(SCRIPT, extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        try:
            run.wait_message("ready")
            wait_event(run, "notif-status", lambda p: p["available"], "the listener")
            bus.notify("before")
            wait_event(run, "notif", lambda p: p["title"] == "before", "the notification before")

            bus.stop()
            lost = wait_event(run, "notif-status", lambda p: not p["available"], "the listener lost")
            assert lost["reason"].startswith("notification listener lost: "), lost

            bus.start()
            # The page hears the first status twice (sent, then replayed by
            # app_ready): "back" is a status that follows the lost one.
            harness.wait_until(lambda: [p["available"] for p in events(run, "notif-status")][-2:] == [False, True],
                               60, "the listener back")
            bus.notify("after")
            wait_event(run, "notif", lambda p: p["title"] == "after", "the notification after")
            # What was open on the old bus is gone with it, not new on this one.
            titles = [p["title"] for p in events(run, "notif")]
            assert titles == ["before", "after"], titles

            log = [line for line in session.log_text().splitlines() if line.startswith("notif: notification")]
            assert log == ["notif: " + lost["reason"], "notif: notification listener back"], log
            assert run.proc.poll() is None, "the program ended with the bus"
        except AssertionError:
            print(run.output_text(), file=sys.stderr)
            raise
        finally:
            run.stop()
            session.cleanup()

if __name__ == "__main__":
    sys.exit(harness.main([test_notifications_come_back_with_the_session_bus]))
