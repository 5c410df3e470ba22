"""Everything a misbehaving or restarted settings daemon, or any other X
client, can do to the desktop's settings (XSETTINGS) that the island's
window cannot take: a window scale below 1 or one at which no monitor holds
the window, a setting of a type GDK does not know, a property cut short or
far larger than any desktop's, names given twice before a scale GDK then
applies. Any client can write the manager's property, and a daemon may
announce anything as it starts.

While the program runs, the program keeps each from GDK on every route GDK
reads them by (the property changed, a new manager, the manager gone), and
says so in its log, a burst of refusals in two lines; the island stays
drawn at its last good scale, centred, and opens its panel on hover. What
is written on another window than the manager's, or a manager gone with
none after it, refuses nothing.

A setting GDK cannot take ends every GTK client that reads it, the page's
web process among them, however often: the page comes back within a second
of readable settings, however they come. Announced before the start, such
settings keep the program from starting GTK until readable ones come, and
it says so once. An app started from the program carries nothing of the
environment the program sets for its own GTK and web processes.

    test_announcements.py BINARY [written|floods|daemons|before_start]

"written": another client writes the manager's property while the program
runs; "floods": it writes them as fast as it can, or on another window, and
an app started after; "daemons": daemons start, restart or go while the
program runs; "before_start": before it starts. Each case runs on its own
desktop, in its own process, all side by side."""
import functools
import os
import subprocess
import sys
import time
from operator import methodcaller

import harness
from settings_case import (AFTER_A_FLOOD, MERGED, REFUSED, RELOADED_WITHIN, WAITING_TO_START, SettingsCase,
                           cases_side_by_side, refused)
from xsettings import font_dpi, window_scale
from xsettings_property import SCALE, integer, large_property, property_of, settings_property, unknown_type

SCALE_0 = settings_property(integer(SCALE, 0))
SCALE_1 = settings_property(integer(SCALE, 1))
UNKNOWN_TYPE = settings_property(unknown_type(), integer(SCALE, 2))
# Names GDK does not know, given twice: GDK lets them pass and applies the
# scale after them, where a name it knows given twice would void it all.
TWICE_BEFORE_0 = settings_property(integer("Foo/Bar", 1), integer("Foo/Bar", 1), integer(SCALE, 0))

BELOW_1 = "window scale 0 is below 1"
OF_UNKNOWN_TYPE = "a setting of unknown type 7"
OVER_64_KIB = "the property is over 65536 bytes"


def screen_for(scale):
    """The smallest of the usual screens that holds the 720x440 window at
    `scale`: each screenshot is read pixel by pixel. Both hold the page at
    its smallest zoom (360x220) up to window scale 3 at least."""
    return (1280, 800) if scale == 1 else (1920, 1080)


def sixteen_mb(scale):
    return functools.partial(large_property, scale, 16 << 20)


def refused_while_running(binary, what, settings, scale, bad, why, readable, page_ends, rounds):
    """The program at rest under `settings`, then `rounds` times: the `bad`
    settings refused, then `readable` ones, the page back within a second
    (each a step of SettingsCase's). `page_ends`: the bad settings end the
    page's web process (a type GDK does not know: it takes the program's
    fixed scale, and lives through any other), and readable ones come once
    the page waits for them, as the log says."""
    with SettingsCase(binary, what, screen_for(scale), settings) as case:
        case.start()
        case.settle()
        first = time.monotonic()
        for round in range(1, rounds + 1):
            try:
                waits = case.page_waits()
                bad(case)
                if round == 1:
                    case.wait_logged(refused(why))
                if page_ends:
                    case.wait_page_waiting(waits)
                case.readable_again(lambda: readable(case))
            except AssertionError as e:
                raise AssertionError(f"round {round} of {rounds}: {e}" if rounds > 1 else e) from None
        span = time.monotonic() - first
        case.check_island(scale)
        case.check_refusals(why, span if rounds > 1 else None)
        if rounds > 1:
            assert span < 60, f"{rounds} rounds took {span:.0f} s, not within the reload allowance's minute"


def refused_at_pace(binary, what, properties, per_second, seconds, most_other_lines=None):
    """`properties` written in turn on the manager's window, `per_second` a
    second for `seconds`: the refusals counted in a few lines, and with
    `most_other_lines` what else the log gains meanwhile bounded."""
    with SettingsCase(binary, what, screen_for(1), font_dpi(96)) as case:
        case.start()
        case.settle()
        logged = len(case.log_lines())
        manager = case.writer.manager()
        began = time.monotonic()
        for i in range(per_second * seconds):
            ahead = began + i / per_second - time.monotonic()
            if ahead > 0:
                time.sleep(ahead)
            if i % per_second == 0:
                try:
                    case.running()
                except AssertionError as e:
                    raise AssertionError(f"after {i} writes in {time.monotonic() - began:.1f} s, {e}") from None
            case.writer.write(properties[i % len(properties)], manager)
        harness.wait_until(lambda: case.running() and any(MERGED.fullmatch(line) for line in case.refusals()),
                           30, lambda: f"the log's count of the refusals (it has {len(case.refusals())} lines of them)")
        if most_other_lines:
            # The refusals' lines bounded by the time they took to be read,
            # which a loaded machine draws out past the writing.
            others = [line for line in case.log_lines()[logged:] if not line.startswith(REFUSED)]
            assert len(others) <= most_other_lines, f"the log gained {len(others)} lines besides refusals: {others[:8]}"
            case.check_refusals(BELOW_1, time.monotonic() - began)
        # The same client writes readable settings: timed from its write, as
        # a daemon's wake-up on a busy machine would not be.
        case.readable_again(lambda: case.write(property_of(font_dpi(96))), RELOADED_WITHIN + AFTER_A_FLOOD)
        case.check_island(1)
        case.check_refusals(BELOW_1, time.monotonic() - began)


def written_on_the_programs_own_window(binary, what):
    """Scale 0 written on the program's window is no announcement: nothing
    is refused until a refusal written after it on the manager's."""
    with SettingsCase(binary, what, screen_for(1), font_dpi(96)) as case:
        case.start()
        case.settle()
        case.writer.write(SCALE_0, int(case.desktop.window_id("zarvel notch")))
        # The program reads the two in the order written: once the second is
        # refused, the first has been passed over.
        cut_short = "the property is cut short"
        case.writer.write(SCALE_1[:-2])
        case.wait_logged(refused(cut_short))
        case.readable_again(lambda: case.announce(font_dpi(96)))
        case.check_island(1)
        case.check_refusals(cut_short)


# Each load of the page starts the probe once its panel opens: an app of
# Quick Launch, started the way the page starts one.
LAUNCH_ON_OPEN = harness.ISLAND_MODES_SCRIPT + r"""
afterLoad(() => {
  const island = document.getElementById('island');
  const opened = new MutationObserver(() => {
    if (!/\bmode-expanded\b/.test(island.className)) return;
    opened.disconnect();
    window.__ZARVEL__.core.invoke('launch_app', { target: 'zarvel-env-probe' })
      .then(() => report('launched'), (e) => report('launched', { error: String(e) }));
  });
  opened.observe(island, { attributes: true, attributeFilter: ['class'] });
});
"""

ENV_PROBE = """#!/bin/sh
env > "$0.env.tmp" && mv "$0.env.tmp" "$0.env"
"""


# What the program sets for its own GTK and web processes, not for the apps
# it starts.
SET_FOR_ITS_OWN = ("GDK_SCALE", "WEBKIT_SKIA_ENABLE_CPU_RENDERING", "LP_NUM_THREADS", "JSC_numberOfGCMarkers",
                   "GLIBC_TUNABLES")


def app_launched_after_a_refusal(binary, what):
    with SettingsCase(binary, what, screen_for(1), font_dpi(96), script=LAUNCH_ON_OPEN) as case:
        folder = os.path.join(case.session.root, "bin")
        os.mkdir(folder)
        probe = os.path.join(folder, "zarvel-env-probe")
        with open(probe, "w") as f:
            f.write(ENV_PROBE)
        os.chmod(probe, 0o755)
        case.env = {"PATH": folder + os.pathsep + os.environ["PATH"]}
        case.start()
        case.settle()
        case.writer.write(SCALE_0)
        case.wait_logged(refused(BELOW_1))
        case.readable_again(lambda: case.announce(font_dpi(96)))
        case.check_island(1)
        launched = case.run.wait_message("launched")
        assert "error" not in launched, f"the probe did not start: {launched['error']}"
        env = harness.wait_until(lambda: os.path.exists(probe + ".env") and open(probe + ".env").read(), 30,
                                 "the probe's environment")
        given = dict(case.session.env(), **case.env)
        got = dict(line.split("=", 1) for line in env.splitlines() if "=" in line)
        wrong = {name: got.get(name) for name in SET_FOR_ITS_OWN if got.get(name) != given.get(name)}
        assert not wrong, f"the app started with {wrong}, where the program was given " \
                          f"{ {name: given.get(name) for name in wrong} }"


def refused_before_the_start(binary, what, settings, why, readable, scale):
    """`settings` announced before the start: the program waits, saying so
    once on stderr and in the log, without a window; `readable` settings
    then start it at `scale`."""
    with SettingsCase(binary, what, screen_for(scale), settings) as case:
        case.start()

        def said(text):
            # On stderr the program's lines start with its name.
            lines = (line.removeprefix("zarvel-vurev: ") for line in text.splitlines())
            return [line for line in lines if line.startswith(refused(why)) and line.endswith(WAITING_TO_START)]

        case.wait_logged(refused(why))
        harness.wait_until(lambda: case.running() and said(case.output()), 30,
                           lambda: f"stderr to say it waits; it says:\n{case.output()[-600:]}")
        assert said(case.session.log_text()), f"the log's refusal says no wait: {case.refusals()}"
        shown = subprocess.run(["xdotool", "search", "--name", "^zarvel notch$"], capture_output=True, text=True,
                               env=dict(os.environ, DISPLAY=case.desktop.display)).stdout
        assert not shown.strip(), f"a window while waiting: {shown.split()}"
        readable(case)
        case.settle()
        case.check_island(scale)
        log, output = said(case.session.log_text()), said(case.output())
        assert len(log) == 1 and len(output) == 1, \
            f"the wait said {len(log)} times in the log, {len(output)} times on stderr"
        case.check_refusals(why)


def while_running(what, bad, why, readable=None, settings=font_dpi(96), scale=1, page_ends=False, rounds=1):
    """A case of refused_while_running; by default the daemon announces its
    `settings` again."""
    readable = readable or methodcaller("announce", settings)
    return what, refused_while_running, settings, scale, bad, why, readable, page_ends, rounds


def before_start(what, settings, why, readable, scale=1):
    return what, refused_before_the_start, settings, why, readable, scale


def written(data):
    return methodcaller("write", data)


def restarted(data):
    return methodcaller("restart_daemon", data)


def announced(settings):
    return methodcaller("announce", settings)


def new_daemon(settings):
    return methodcaller("start_daemon", settings)


DAEMON_GONE = methodcaller("stop_daemon")
NO_MONITOR = "is one at which no monitor holds the window"

CASES = {
    "written": [
        # The page's web process takes the program's fixed scale, and lives on.
        while_running("window scale 0 at scale 2", written(SCALE_0), BELOW_1, settings=window_scale(2), scale=2),
        while_running("window scale -1", written(settings_property(integer(SCALE, -1))), "window scale -1 is below 1"),
        while_running("window scale 1000", written(settings_property(integer(SCALE, 1000))),
                      f"window scale 1000 {NO_MONITOR}"),
        while_running("window scale 2147483647", written(settings_property(integer(SCALE, 2147483647))),
                      f"window scale 2147483647 {NO_MONITOR}"),
        while_running("a setting of unknown type before window scale 2", written(UNKNOWN_TYPE), OF_UNKNOWN_TYPE,
                      page_ends=True),
        while_running("12 MB of settings", written(functools.partial(large_property, 2, 12_000_000)), OVER_64_KIB),
        while_running("Foo/Bar given twice before window scale 0", written(TWICE_BEFORE_0), BELOW_1),
    ],
    "floods": [
        ("window scale flipped between 0 and 1, 100 times a second for 30 s", refused_at_pace, [SCALE_0, SCALE_1],
         100, 30),
        ("20,000 refused announcements in 10 s", refused_at_pace, [SCALE_0], 2000, 10, 4),
        ("window scale 0 on the program's own window", written_on_the_programs_own_window),
        ("an app launched after a refusal", app_launched_after_a_refusal),
    ],
    "daemons": [
        while_running("the daemon restarted announcing window scale 0", restarted(SCALE_0), BELOW_1,
                      announced(window_scale(1))),
        while_running("the daemon restarted announcing window scale 1000",
                      restarted(settings_property(integer(SCALE, 1000))), f"window scale 1000 {NO_MONITOR}",
                      announced(window_scale(1))),
        while_running("the daemon restarted announcing a setting of unknown type", restarted(UNKNOWN_TYPE),
                      OF_UNKNOWN_TYPE, announced(window_scale(1)), page_ends=True),
        while_running("the daemon restarted announcing 16 MB of settings holding window scale 0",
                      restarted(sixteen_mb(0)), OVER_64_KIB, announced(window_scale(1))),
        # More ends than the page's reload allowance (3 a minute) lets pass.
        while_running("four settings of unknown type in a minute, each followed by readable ones",
                      written(UNKNOWN_TYPE), OF_UNKNOWN_TYPE, page_ends=True, rounds=4),
        while_running("a setting of unknown type, then a new daemon", written(UNKNOWN_TYPE), OF_UNKNOWN_TYPE,
                      new_daemon(font_dpi(96)), page_ends=True),
        while_running("a setting of unknown type, then the daemon gone", written(UNKNOWN_TYPE), OF_UNKNOWN_TYPE,
                      DAEMON_GONE, page_ends=True),
    ],
    "before_start": [
        before_start("a setting of unknown type before the start", UNKNOWN_TYPE, OF_UNKNOWN_TYPE,
                     announced(window_scale(2)), 2),
        before_start("16 MB of settings holding window scale 0 before the start", sixteen_mb(0), OVER_64_KIB,
                     new_daemon(font_dpi(96))),
        before_start("16 MB of settings holding window scale 2 before the start", sixteen_mb(2), OVER_64_KIB,
                     DAEMON_GONE),
        before_start("Foo/Bar given twice before window scale 0, before the start", TWICE_BEFORE_0, BELOW_1,
                     new_daemon(window_scale(2)), 2),
        before_start("window scale 0 before the start", {SCALE: 0}, BELOW_1, announced(font_dpi(96))),
    ],
}


def test_settings_the_window_cannot_take_are_kept_from_gdk(binary):
    cases_side_by_side(binary, CASES)


if __name__ == "__main__":
    sys.exit(harness.main([test_settings_the_window_cannot_take_are_kept_from_gdk]))
