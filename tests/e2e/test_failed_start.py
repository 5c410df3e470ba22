"""A start that fails says why where it was started: without a display, or
with one that does not exist, the program exits with status 1 and one line
on stderr naming what failed and where the log is, the log holding the same
failure."""
import os
import subprocess
import sys
import tempfile

import harness

CASES = [
    (None, "failed to open the display (DISPLAY is not set)"),
    (":987", "failed to open the display :987"),
]


def test_a_failed_start_says_why_on_stderr(binary):
    for display, failure in CASES:
        with tempfile.TemporaryDirectory(prefix="zarvel-start-") as root:
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("XDG_", "DBUS_", "WAYLAND")) and k != "DISPLAY"}
            for name in ("home", "runtime", "tmp"):
                os.mkdir(os.path.join(root, name), 0o700)
            env.update(HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                       TMPDIR=os.path.join(root, "tmp"))
            if display:
                env["DISPLAY"] = display
            ran = subprocess.run([binary], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=120)
            log = os.path.join(root, "tmp", "zarvel-vurev.log")
            assert ran.returncode == 1, (display, ran.returncode, ran.stderr)
            assert ran.stderr.splitlines() == [f"zarvel-vurev: startup failed: {failure} (log: {log})"], ran.stderr
            with open(log) as f:
                assert f.read().splitlines() == [f"startup failed: {failure}"], display


if __name__ == "__main__":
    sys.exit(harness.main([test_a_failed_start_says_why_on_stderr]))
