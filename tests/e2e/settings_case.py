"""The program on a desktop of its own while the desktop's settings go
wrong: the desktop's settings daemon, another client that writes the
daemon's property, and what the announcement tests read of the program,
its refusals in the log and its page's web process.

    with SettingsCase(binary, "window scale 0", (1280, 800), font_dpi(96)) as case:
        case.start()
        case.settle()
        case.writer.write(settings_property(integer(SCALE, 0)))
        case.wait_logged(refused("window scale 0 is below 1"))
        case.readable_again(lambda: case.announce(font_dpi(96)))"""
import concurrent.futures
import contextlib
import os
import re
import signal
import sys
import time

import harness
from settings_manager import SettingsManager
from test_scale import Island, check_start
from xsettings import XSettings
from xsettings_property import SettingsWriter, property_of

# How soon the page is loaded again once the desktop's settings are readable,
# and how much later after a flood of refusals: the writer may only have
# paused, and a new web process that meets its next write ends the program.
RELOADED_WITHIN = 1.0
AFTER_A_FLOOD = 3.0

REFUSED = "window: refused the desktop's settings"
MERGED = re.compile(r"window: refused the desktop's settings (\d+) more times in 10 s \(last: .+\); keeping the scale")
PAGE_WAITING = "page: waiting for"


WAITING_TO_START = "); waiting for settings GTK can take before starting"


def refused(why):
    """How a line of the log that refuses settings for `why` starts."""
    return f"{REFUSED} ({why}"


def daemon_for(desktop, settings):
    """A settings daemon's context: xsettingsd for `settings` as a dict
    ({name: value}), else the tests' own announcing the bytes `settings`
    (or what a function of nothing gives, built in the case's process)."""
    if isinstance(settings, dict):
        return XSettings(desktop, settings)
    return SettingsManager(desktop, settings() if callable(settings) else settings)


def boot_clock():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def started_at(pid):
    """When process `pid` started, on boot_clock; None once it is gone."""
    try:
        stat = open(f"/proc/{pid}/stat").read()
    except OSError:
        return None
    return int(stat.rsplit(")", 1)[1].split()[19]) / os.sysconf("SC_CLK_TCK")


def end_text(code):
    return f"signal {signal.Signals(-code).name}" if code < 0 else f"exit {code}"


class SettingsCase:
    """`settings`: what the desktop's settings daemon announces from the
    start (as daemon_for takes them)."""

    def __init__(self, binary, what, screen, settings, script=harness.ISLAND_MODES_SCRIPT, env=None):
        self.binary, self.what, self.screen = binary, what, screen
        self.settings, self.script, self.env = settings, script, env
        self.stack = contextlib.ExitStack()

    def __enter__(self):
        with self.stack as stack:
            self.desktop = stack.enter_context(harness.Desktop(*self.screen))
            self.daemon = stack.enter_context(daemon_for(self.desktop, self.settings))
            self.writer = stack.enter_context(SettingsWriter(self.desktop.display))
            self.session = harness.Session(self.binary, self.desktop)
            stack.callback(self.session.cleanup)
            self.stack = stack.pop_all()
        return self

    def __exit__(self, *exc):
        self.stack.close()

    def start_daemon(self, settings):
        """A new daemon announcing `settings`: it takes the selection from the
        one running, which then ends."""
        self.daemon = self.stack.enter_context(daemon_for(self.desktop, settings))

    def stop_daemon(self):
        """Ends the running daemon, its window with it."""
        harness.stop_all([self.daemon.proc])

    def restart_daemon(self, settings):
        """Ends the running daemon and starts one announcing `settings` once
        the X server has let go of the old one: the new one then takes the
        place of the old among the server's clients, and its window the id
        of the old manager's, as a daemon restarted on a quiet desktop does.
        The program, stopped meanwhile, hears of the old manager's end with
        the new one in its place, as a busy one does."""
        old = self.writer.manager()
        os.kill(self.run.proc.pid, signal.SIGSTOP)
        try:
            self.stop_daemon()
            harness.wait_until(lambda: not self.writer.owner(), 30, "the old daemon's selection let go")
            self.start_daemon(settings)
        finally:
            os.kill(self.run.proc.pid, signal.SIGCONT)
        assert self.writer.manager() == old, \
            f"the new daemon's window is {self.writer.manager():#x}, not the old one's id {old:#x}"

    def write(self, data):
        """Another client writes `data` (bytes, or a function of nothing
        giving them) on the manager's window."""
        self.writer.write(data() if callable(data) else data)

    def announce(self, settings):
        """The running daemon announces `settings` ({name: integer})."""
        daemon = self.daemon
        daemon.announce(settings if isinstance(daemon, XSettings) else property_of(settings))

    def start(self):
        self.run = self.session.start(self.script, extra_env=self.env)
        self.stack.callback(self.run.stop)

    def settle(self):
        """Waits for the page loaded and the island at rest after its start-up
        card; notes the page's web process."""
        self.run.wait_message("up")
        harness.wait_until(lambda: self.running() and any(m["mode"] == "activity"
                                                          for m in harness.island_modes(self.run)),
                           60, "the start-up card")
        harness.wait_island_rest(self.run)
        self.web = self.page_up()
        assert self.web, "the page is not up"

    def running(self):
        """True while the program runs; raises, saying how it ended, after."""
        code = self.run.proc.poll()
        if code is not None:
            raise AssertionError(f"the program ended ({end_text(code)}):\n{self.output()[-800:]}")
        return True

    def output(self):
        """All the program has written on stdout and stderr."""
        with open(self.run.output, errors="replace") as f:
            return f.read()

    def log_lines(self):
        return self.session.log_text().splitlines()

    def refusals(self):
        return [line for line in self.log_lines() if line.startswith(REFUSED)]

    def wait_logged(self, line, timeout=60):
        """Waits for the log to hold `line` (a whole line, or a line's start),
        the program running."""
        harness.wait_until(lambda: self.running() and any(l.startswith(line) for l in self.log_lines()), timeout,
                           lambda: f"the log to say {line!r}; it ends:\n" + "\n".join(self.log_lines()[-4:]))

    def page_waits(self):
        """How many lines of the log say the page waits for readable settings."""
        return sum(line.startswith(PAGE_WAITING) for line in self.log_lines())

    def wait_page_waiting(self, waits):
        """Waits for the page's web process to end and the log to say the page
        waits, beyond the `waits` lines that page_waits counted before."""
        harness.wait_until(lambda: self.running() and started_at(self.web) is None, 30,
                           "the page's web process to end")
        harness.wait_until(lambda: self.running() and self.page_waits() > waits, 30,
                           lambda: "the log to say the page waits; it ends:\n" + "\n".join(self.log_lines()[-4:]))

    def page_up(self):
        """The page's one web process once the page has reported being up
        since that process started, else None."""
        web = harness.web_processes(self.run.proc.pid)
        if len(web) != 1:
            return None
        started = started_at(web[0])
        if started is None:
            return None
        since = time.time() - (boot_clock() - started)
        return web[0] if any(m.get("kind") == "up" and m["at"] / 1000 >= since
                             for m in self.run.messages()) else None

    def readable_again(self, announce, within=RELOADED_WITHIN):
        """Makes the settings readable with `announce`, then waits for the
        page up: in the web process it had, or in one started within
        `within` s of the announcement."""
        announce()
        readable = boot_clock()
        web = harness.wait_until(lambda: self.running() and self.page_up(), 30,
                                 lambda: "the page loaded again after readable settings; web processes "
                                         f"{harness.web_processes(self.run.proc.pid)}, the log ends:\n"
                                         + "\n".join(self.log_lines()[-6:]))
        if web != self.web:
            late = started_at(web) - readable
            assert late <= within, \
                f"the page was loaded again {late:.2f} s after readable settings"
        self.web = web

    def check_island(self, scale):
        """The program running, the island drawn at `scale`, centred, opening
        on hover."""
        self.running()
        check_start(self.desktop, Island(self.desktop, self.run), self.what, scale, None)
        self.running()

    def check_refusals(self, why, span=None):
        """The log's first refusal names `why`. Without `span` it is the only
        one; those made over `span` seconds take at most two lines for each
        10 s begun: the first of a burst, then a count of the rest."""
        lines = self.refusals()
        assert lines and lines[0].startswith(refused(why)), \
            f"the log's first refusal does not name {why!r}: {lines[:3]}"
        if span is None:
            assert len(lines) == 1, f"refusals after the one announcement: {lines[1:4]}"
            return
        strange = [line for line in lines if not (line.startswith(REFUSED + " (") or MERGED.fullmatch(line))]
        assert not strange, f"refusals logged in other words: {strange[:3]}"
        most = 2 * (int(span) // 10 + 1) + 1
        assert len(lines) <= most, f"{len(lines)} lines of refusals, not at most {most}; the first: {lines[:4]}"


def cases_side_by_side(binary, groups):
    """Runs the cases of the group named on the command line after the
    binary (of all groups without one), each (what, check, *args) as
    check(binary, what, *args), in a process of its own and all at once;
    prints what each returns, and fails naming every case that failed."""
    chosen = [case for group, cases in groups.items() if sys.argv[2:] in ([], [group]) for case in cases]
    # Processes, not threads: reading the screenshots is Python's own work,
    # which threads would take in turns.
    with concurrent.futures.ProcessPoolExecutor(len(chosen)) as pool:
        results = list(pool.map(_outcome, [binary] * len(chosen), chosen))
    for said, _ in results:
        if said:
            print(said, flush=True)
    failures = [failure for _, failure in results if failure]
    assert not failures, "\n".join(failures)


def _outcome(binary, case):
    """(what the check returned, its failure as text), so that every case
    is reported."""
    what, check, *args = case
    try:
        said = check(binary, what, *args)
        return (f"{what}: {said}" if said else None), None
    except Exception as e:  # each case's failure, whatever it is
        return None, f"{what}: {e}"
