"""Runs the real program on a private X server for end-to-end tests.

A `Desktop` is Xvfb on a free display (chosen by the server itself) with a
compositing manager and a solid wallpaper, so that transparent windows show
what lies below. A `Session` gives the program its own home, data, cache,
runtime and temporary folders, so runs never touch the user's files and a
test can restart the program on the same data. The program's test seam
(ZARVEL_TEST_SCRIPT / ZARVEL_TEST_REPORT) adds a script to every document the
web view loads, frames included, whatever their origin, and appends the
script's messages to a report file, one JSON per line.

Waits poll for a condition with a generous deadline; nothing sleeps for a
fixed time.
"""
import concurrent.futures
import ctypes
import functools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from xlib import X

WALLPAPER = (32, 96, 160)  # #2060a0


def process_tree(root):
    """The pids of `root` and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            stat = open(f"/proc/{name}/stat").read()
        except OSError:
            continue
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        children.setdefault(ppid, []).append(int(name))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def web_processes(pid):
    """Ids of the program's web content processes (the comm is cut at 15 characters)."""
    def name(p):
        try:
            return open(f"/proc/{p}/comm").read().strip()
        except OSError:
            return ""
    return [p for p in process_tree(pid) if name(p).startswith("WebKitWebProces")]


def pss_kib(pid):
    """The proportional set size of one process, 0 once it is gone."""
    try:
        for line in open(f"/proc/{pid}/smaps_rollup"):
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def wait_until(predicate, timeout, what, interval=0.05):
    """`what` names what was awaited in the error; a function gives the name
    as things stand when the wait fails."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what() if callable(what) else what}")
        time.sleep(interval)


def stop_all(procs):
    """Ends the processes, the last started first; kills what does not end."""
    for p in reversed(procs):
        p.terminate()
    for p in procs:
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


# python3-gi belongs to Debian's interpreter, which may not be the one
# running the tests.
GI_PYTHON = "/usr/bin/python3"


class Helper:
    """A small program of the tests (`script`, run under Debian's python3-gi)
    that reports on its standard output, one line each, and says "ready"
    once it can be used."""

    def __init__(self, script, args, what):
        self.script, self.args, self.what = script, args, what
        self.lines = []
        self.lock = threading.Lock()

    def start(self, env, timeout=30):
        self.proc = subprocess.Popen([GI_PYTHON, os.path.abspath(self.script), *self.args], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        wait_until(lambda: "ready" in self.output(), timeout, self.what)
        return self

    def stop(self):
        stop_all([self.proc])

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def output(self):
        with self.lock:
            return list(self.lines)


class GtkClient(Helper):
    """A helper on the test's display, ready once its window titled `title`
    shows."""

    def __init__(self, desktop, script, args, title, what):
        super().__init__(script, args, what)
        self.desktop, self.title = desktop, title

    def __enter__(self):
        self.start(dict(os.environ, DISPLAY=self.desktop.display, NO_AT_BRIDGE="1", GDK_BACKEND="x11"))
        self.desktop.window_id(self.title)
        return self

    def __exit__(self, *exc):
        self.stop()


def gtk_square(Gtk, title, size, x, y, label):
    """Inside a GtkClient's program: its undecorated square window at (x, y)
    with a labelled event box, the box being what drags start from or drop
    on. Returns (window, box)."""
    window = Gtk.Window(title=title)
    window.set_decorated(False)
    window.set_default_size(size, size)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label=label))
    window.add(box)
    return window, box


class Desktop:
    """`monitors`: (x, y, width, height) of each RandR monitor the screen is
    split into, before anything else runs. `window_manager`: True or
    "openbox" runs openbox, with its stock settings (four workspaces; the
    wheel over the desktop changes workspace); "xfwm4" or "metacity" runs
    that one, its compositor off, with a session bus and a home of its own
    (xfwm4 reads its settings over the bus). `compositor`: "xcompmgr", or
    "picom" with its unredir-if-possible, which stops compositing a
    full-screen window that lies on top. `font_dpi`: the desktop's font
    resolution (the Xft.dpi resource), which GTK and the web view scale by.
    Once entered, `display` names the server and `server_pid` is its
    process."""

    def __init__(self, width=1280, height=800, monitors=(), window_manager=False, font_dpi=None,
                 compositor="xcompmgr"):
        self.width, self.height = width, height
        self.monitors = list(monitors)
        self.window_manager = "openbox" if window_manager is True else window_manager
        self.font_dpi, self.compositor = font_dpi, compositor
        self.procs = []
        self.folder = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.width}x{self.height}x24",
             "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        self.server_pid = xvfb.pid
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number
        env = dict(os.environ, DISPLAY=self.display)
        for i, (x, y, w, h) in enumerate(self.monitors):
            subprocess.run(["xrandr", "--setmonitor", f"zarvel-{i}", f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}",
                            "screen" if i == 0 else "none"], env=env, check=True, capture_output=True)
        if self.font_dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {self.font_dpi}\n", text=True, env=env, check=True)
        subprocess.run(["hsetroot", "-solid", "#%02x%02x%02x" % WALLPAPER], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        compositor = {"xcompmgr": ["xcompmgr"],
                      "picom": ["picom", "--backend", "xrender", "--unredir-if-possible", "--config", "/dev/null"]}
        self.procs.append(subprocess.Popen(compositor[self.compositor], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        # The compositor's first paint races the first test window; tests
        # that read pixels poll the screen until it settles.
        wait_until(lambda: subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0, 60,
                   "the X server")
        if self.window_manager:
            self.procs.append(subprocess.Popen(self._window_manager_command(env), env=env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=env, capture_output=True).returncode == 0, 20,
                       "the window manager")
        return self

    def _window_manager_command(self, env):
        """The window manager's command line; `env` gets what it needs to run."""
        if self.window_manager == "openbox":
            return ["openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"]
        # Its settings, caches and session bus its own: nothing lands in the
        # user's home, and nothing outlives the desktop (the settings daemon
        # that the bus starts ends with it).
        self.folder = tempfile.mkdtemp(prefix="zarvel-wm-")
        bus = "unix:path=" + os.path.join(self.folder, "bus")
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address={bus}", "--print-address=1"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(daemon)
        if not daemon.stdout.readline():
            raise AssertionError("dbus-daemon did not start")
        env.update(DBUS_SESSION_BUS_ADDRESS=bus, HOME=self.folder, NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory",
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"))
        return {"xfwm4": ["xfwm4", "--compositor=off"],
                "metacity": ["metacity", "--compositor=none"]}[self.window_manager]

    def __exit__(self, *exc):
        stop_all(self.procs)
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        ppm = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                             capture_output=True, check=True).stdout
        # P6 header: magic, width, height and maxval, each followed by one
        # white-space byte; the pixels start right after the last one (and
        # may begin with bytes that look like white space).
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        width, height = int(fields[1]), int(fields[2])
        return width, height, ppm[pos + 1:]

    def save_screenshot(self, path):
        """The whole screen as a PNG file at `path`."""
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True,
                       capture_output=True)

    @staticmethod
    def pixel(shot, x, y):
        width, _, pixels = shot
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    def window_id(self, name):
        """The X id of the visible window titled `name` (waits for it)."""
        env = dict(os.environ, DISPLAY=self.display)

        def find():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[0] if ids else None

        return wait_until(find, 60, f"a visible window named {name!r}")

    def window_properties(self, wid, *names, length=1024):
        """xprop's text for the given properties of window `wid`, each read
        up to `length` bytes."""
        r = subprocess.run(["xprop", "-id", wid, "-len", str(length), *names], env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True, text=True, check=True)
        return r.stdout

    def window_geometry(self, name):
        """(x, y, width, height) of the visible window titled `name`."""
        env = dict(os.environ, DISPLAY=self.display)
        wid = self.window_id(name)
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=env, capture_output=True,
                           text=True, check=True)
        g = dict(line.split("=", 1) for line in r.stdout.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


# libXext keeps each extension's displays in lists of its own that it
# changes without a lock on the way in: two threads reading shapes at once
# corrupted the heap now and then (the test process aborted, "unaligned
# tcache chunk"), XInitThreads or not.
_SHAPE_READS = threading.Lock()


def input_shape(display, wid):
    """The input shape of window `wid` as [(x, y, width, height)]."""
    with _SHAPE_READS:
        return _input_shape(display, wid)


def _input_shape(display, wid):
    class Rect(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort)]
    xlib, xext = X, ctypes.CDLL("libXext.so.6")
    xext.XShapeGetRectangles.restype = ctypes.POINTER(Rect)
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    shape_input = 2
    d = xlib.XOpenDisplay(display.encode())
    count, ordering = ctypes.c_int(), ctypes.c_int()
    rects = xext.XShapeGetRectangles(d, int(wid), shape_input, ctypes.byref(count), ctypes.byref(ordering))
    out = [(rects[i].x, rects[i].y, rects[i].width, rects[i].height) for i in range(count.value)]
    if rects:
        xlib.XFree(rects)
    xlib.XCloseDisplay(d)
    return out


class Session:
    """Private folders for one or more runs of the program."""

    def __init__(self, binary, desktop):
        self.binary = os.path.abspath(binary)
        self.desktop = desktop
        self.root = tempfile.mkdtemp(prefix="zarvel-e2e-")
        self.dirs = {k: os.path.join(self.root, k) for k in ("home", "data", "cache", "config", "runtime", "tmp")}
        for d in self.dirs.values():
            os.makedirs(d, mode=0o700)
        self.runs = 0

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "WAYLAND"))}
        env.update(DISPLAY=self.desktop.display, HOME=self.dirs["home"], XDG_DATA_HOME=self.dirs["data"],
                   XDG_CACHE_HOME=self.dirs["cache"], XDG_CONFIG_HOME=self.dirs["config"],
                   XDG_RUNTIME_DIR=self.dirs["runtime"], TMPDIR=self.dirs["tmp"], NO_AT_BRIDGE="1",
                   GDK_BACKEND="x11")
        return env

    def start(self, script=None, args=(), extra_env=None):
        self.runs += 1
        env = self.env()
        env.update(extra_env or {})
        report = os.path.join(self.root, f"report-{self.runs}.jsonl")
        path = os.path.join(self.root, f"script-{self.runs}.js")
        with open(path, "w") as f:
            f.write(STAY_ON_THIS_MACHINE + (script or ""))
        env.update(ZARVEL_TEST_SCRIPT=path, ZARVEL_TEST_REPORT=report)
        out = open(os.path.join(self.root, f"output-{self.runs}.txt"), "wb")
        started = time.time()
        proc = subprocess.Popen([self.binary, *args], env=env, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        return Run(proc, report, out.name, started)

    def log_text(self):
        path = os.path.join(self.dirs["tmp"], "zarvel-vurev.log")
        return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Run:
    def __init__(self, proc, report, output, started):
        self.proc, self.report, self.output = proc, report, output
        self.started = started  # wall clock just before the process was started

    def messages(self):
        if not os.path.exists(self.report):
            return []
        with open(self.report) as f:
            return [json.loads(line) for line in f if line.strip()]

    def wait_message(self, kind, timeout=60):
        def find():
            ended = self.proc.poll() is not None
            for m in self.messages():
                if m.get("kind") == kind:
                    return m
            if ended:
                raise AssertionError(f"the program ended with {self.proc.returncode} before {kind!r}:\n"
                                     + self.output_text())
            return None

        return wait_until(find, timeout, f"the page's {kind!r} report")

    def output_text(self):
        try:
            return open(self.output, errors="replace").read()[-4000:]
        except OSError:
            return ""

    def stop(self):
        """Ends the program and its web processes (its own process group)."""
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)
                self.proc.wait()


class Program:
    """The program on `desktop` with the test `script`, as a context: its
    window found once the script reports "ready"."""

    def __init__(self, binary, desktop, script):
        self.desktop, self.script = desktop, script
        self.session = Session(binary, desktop)
        self.env = dict(os.environ, DISPLAY=desktop.display)

    def __enter__(self):
        self.run = self.session.start(self.script)
        self.run.wait_message("ready")
        self.wid = self.desktop.window_id("zarvel notch")
        return self

    def __exit__(self, *exc):
        self.run.stop()
        self.session.cleanup()

    def x(self, *args):
        """Runs an X client on the desktop; its standard output."""
        return subprocess.run(list(map(str, args)), env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def reports(self, kind):
        return [m for m in self.run.messages() if m.get("kind") == kind]

    def shot(self, name):
        """With ZARVEL_E2E_SHOTS set to a folder, saves the screen there."""
        folder = os.environ.get("ZARVEL_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.desktop.save_screenshot(os.path.join(folder, name + ".png"))

    def pill_centre(self):
        x, y, w, _ = self.desktop.window_geometry("zarvel notch")
        return x + w // 2, y + 12


class PulseServer:
    """A private sound server for a session: pulseaudio in the session's own
    runtime folder (where the program looks for it), with a null sink
    "speaker" at 50 % and a null source "mic" as the defaults. Without the
    microphone the default source is the speaker's monitor."""

    def __init__(self, session, with_mic=True):
        self.env = session.env()
        self.with_mic = with_mic

    def __enter__(self):
        mic = ["-L", "module-null-source source_name=mic"] if self.with_mic else []
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
             "-L", "module-native-protocol-unix", "-L", "module-null-sink sink_name=speaker", *mic],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.pactl("info", check=False).returncode == 0, 60, "the sound server")
        if self.with_mic:
            self.pactl("set-default-source", "mic")
        self.pactl("set-sink-volume", "speaker", "50%")
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def pactl(self, *args, check=True):
        return subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True, check=check)


# Put before every page the program shows: settings the test has not stored
# itself are chosen so that the program asks nothing of outside addresses
# (no weather lookup for the default city, no update check against the
# built-in feed, no lyrics lookup).
STAY_ON_THIS_MACHINE = r"""
(() => {
  try {
    const key = 'zarvel.settings';
    const stored = JSON.parse(localStorage.getItem(key) || '{}');
    const s = stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
    if (!('city' in s)) s.city = '';
    if (!('autoUpdate' in s)) s.autoUpdate = false;
    s.features = Object.assign({ lyrics: false }, s.features || {});
    localStorage.setItem(key, JSON.stringify(s));
  } catch (e) {
    // Storage unavailable: the page starts with its defaults.
  }
})();
"""


# The start of every test script: a reporter and a page stripped down to what
# the test itself adds, so no test depends on the front end's content.
SCRIPT_PRELUDE = r"""
const report = (kind, data) => window.webkit.messageHandlers.zarvelTest.postMessage(
  JSON.stringify(Object.assign({ kind, at: Date.now() }, data || {})));
const afterLoad = (fn) => window.addEventListener('load', () => {
  Promise.resolve().then(fn).catch((e) => report('error', { error: String(e && e.stack || e) }));
});
"""


# For test scripts, after SCRIPT_PRELUDE and once the page has loaded:
# whenPanelOpens(fn) calls fn(island) each time the island's panel has
# opened, once every transition in the island has ended (the panel's layer
# fades in from a blur of its own).
WHEN_PANEL_OPENS = r"""
const whenPanelOpens = (fn) => {
  const island = document.getElementById('island');
  let open = false;
  new MutationObserver(async () => {
    const now = island.classList.contains('mode-expanded');
    if (now === open) return;
    open = now;
    if (!now) return;
    // Only those running: the island holds the animations of a layer not
    // on (a card that left before its own ended, on a loaded machine), and
    // a held one never ends.
    const ending = island.getAnimations({ subtree: true })
      .filter((a) => a.playState === 'running' && a.effect && a.effect.getComputedTiming().endTime !== Infinity);
    await Promise.all(ending.map((a) => a.finished.catch(() => {})));
    fn(island);
  }).observe(island, { attributes: true, attributeFilter: ['class'] });
};
"""


# Reports the island's mode at each change ("mode") and, once the pill's own
# size transitions have ended, its box in CSS px and the page's width ("box").
ISLAND_MODES_SCRIPT = SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const island = document.getElementById('island');
  const mode = () => (island.className.match(/\bmode-(\w+)/) || [])[1];
  let last = '';
  const tell = async () => {
    const now = mode();
    if (now === last) return;
    last = now;
    report('mode', { mode: now });
    await Promise.all(island.getAnimations().map((a) => a.finished.catch(() => {})));
    if (mode() !== now) return;
    const r = island.getBoundingClientRect();
    report('box', { mode: now, left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: innerWidth });
  };
  new MutationObserver(tell).observe(island, { attributes: true, attributeFilter: ['class'] });
  tell();
  report('up');
});
"""


def island_modes(run):
    """The "mode" reports of ISLAND_MODES_SCRIPT so far."""
    return [m for m in run.messages() if m.get("kind") == "mode"]


def wait_island_mode(run, name, after):
    """The first report of mode `name` after the `after` reports seen so far."""
    return wait_until(lambda: next((m for m in island_modes(run)[after:] if m["mode"] == name), None), 30,
                      f"the island in mode {name!r}")


def wait_island_rest(run):
    """The resting pill's "box" report once the island has been idle for 2 s:
    the start-up cards (the greeting first of all) have come and gone, and a
    hover opens the panel rather than meeting a card."""
    def resting():
        messages = run.messages()
        changes = [i for i, m in enumerate(messages) if m.get("kind") == "mode"]
        if not changes or messages[changes[-1]]["mode"] != "idle":
            return None
        if time.time() * 1000 - messages[changes[-1]]["at"] < 2000:
            return None
        return next((m for m in messages[changes[-1]:] if m.get("kind") == "box"), None)

    return wait_until(resting, 60, "the island at rest")


def side_by_side(checks):
    """Runs every check (name: function of nothing) at once, each on a thread
    of its own: a check that starts a desktop of its own waits on no other,
    so the slowest sets the time rather than their sum. Returns {name:
    result} once all have ended; raises then, naming each one that failed."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(len(checks), 1)) as pool:
        running = {name: pool.submit(check) for name, check in checks.items()}
    failed = [f"{name}: {future.exception()}" for name, future in running.items() if future.exception()]
    if failed:
        raise AssertionError("; ".join(failed))
    return {name: future.result() for name, future in running.items()}


def main(tests, at_once=False):
    """Runs each test function with the binary given as the first argument;
    `at_once`: all side by side, for tests that each start a desktop of
    their own."""
    if len(sys.argv) < 2:
        print("usage: test_x.py PATH/TO/zarvel-vurev", file=sys.stderr)
        return 2

    def outcome(test):
        start = time.monotonic()
        try:
            test(sys.argv[1])
            return f"PASS {test.__name__} ({time.monotonic() - start:.1f} s)"
        except Exception as e:  # report every failure, then fail the run
            return f"FAIL {test.__name__}: {e}"

    if at_once:
        outcomes = side_by_side({test.__name__: functools.partial(outcome, test) for test in tests}).values()
    else:
        outcomes = map(outcome, tests)
    failed = 0
    for line in outcomes:
        print(line, flush=True)
        failed += line.startswith("FAIL")
    return 1 if failed else 0
