"""Self-update end to end: a portable copy of the program reads its update
feed from a local HTTPS server (a test-only authority, trusted through
CURL_CA_BUNDLE), installs the offered build, which reports the next version,
and is replaced by it: the new version starts with --updated, shows the
"updated" card and leaves no ".old" file behind.

usage: test_self_update.py PATH/TO/zarvel-vurev PATH/TO/zarvel-vurev-next NEXT_VERSION
"""
import hashlib
import json
import os
import shutil
import signal
import sys

import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "https"))
import feed_server  # noqa: E402

# Runs in both versions. The old one points the update address at the feed,
# checks, and installs what it offers; the new one waits for its "updated"
# card. Every report carries the version that sent it.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
const FEED = %s, NEXT = %s;
const until = (test, what) => new Promise((resolve, reject) => {
  const started = Date.now();
  const poll = () => {
    const value = test();
    if (value) return resolve(value);
    if (Date.now() - started > 60000) return reject(new Error('timed out waiting for ' + what));
    setTimeout(poll, 50);
  };
  poll();
});
if (window.top === window) afterLoad(async () => {
  // The page's own module instances: a test script has no base URL of its own.
  const updates = await import(new URL('js/services/updates.js', location.href).href);
  const store = await import(new URL('js/store.js', location.href).href);
  const u = updates.update;
  // The service has asked the host for the version and how this copy is installed.
  await until(() => u.installed === false, 'the installed state');
  const version = u.current;
  report('started', { version });
  if (version === NEXT) {
    const title = await until(() => [...document.querySelectorAll('.act-title')]
      .map((e) => e.textContent).find((t) => t.startsWith('Updated to')), 'the updated card');
    report('updated-card', { version, title });
    return;
  }
  store.setSetting('updateUrl', FEED);
  await updates.checkForUpdates({ manual: true });
  report('checked', { version, status: u.status, latest: u.latest && u.latest.version, error: u.error });
  let stage = null;
  store.bus.on('update', (s) => {
    if (s.progress && s.progress.stage !== stage) {
      stage = s.progress.stage;
      report('progress', { version, stage });
    }
  });
  await updates.installUpdate();
  report('install-answered', { version, status: u.status, error: u.error });
});
"""


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def processes_running(program):
    """The pids and arguments of the processes started from `program`."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            argv = open(f"/proc/{name}/cmdline", "rb").read().split(b"\0")[:-1]
        except OSError:
            continue
        if argv and argv[0].decode(errors="replace") == program:
            found.append((int(name), [a.decode(errors="replace") for a in argv[1:]]))
    return found


def message(run, kind, version):
    for m in run.messages():
        if m.get("kind") == kind and m.get("version") == version:
            return m
    return None


# The offered build and the version it reports: the second and third arguments.
NEXT_BINARY = NEXT_VERSION = None


def test_a_portable_copy_updates_itself_and_restarts(binary):
    next_binary, next_version = NEXT_BINARY, NEXT_VERSION
    authority = feed_server.TestAuthority()
    try:
        with feed_server.FeedServer(authority.cert, authority.key) as server, harness.Desktop() as desktop:
            server.serve("/builds/next", open(next_binary, "rb").read())
            digest = sha256(next_binary)
            feed = {"version": "v" + next_version, "notes": ["Built for the end-to-end test"],
                    "url": "builds/next", "sha256": digest, "portable": {"url": "builds/next", "sha256": digest}}
            server.serve("/update.json", json.dumps(feed).encode(), "application/json")

            session = harness.Session(binary, desktop)
            portable = os.path.join(session.root, "portable", "zarvel-vurev")
            os.makedirs(os.path.dirname(portable))
            shutil.copy2(binary, portable)
            session.binary = portable
            no_proxy = {name: "" for name in ("ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy",
                                               "HTTP_PROXY", "http_proxy")}
            run = session.start(SCRIPT % (json.dumps(server.url + "/update.json"), json.dumps(next_version)),
                                extra_env=dict(no_proxy, CURL_CA_BUNDLE=authority.ca))
            try:
                old_version = run.wait_message("started")["version"]
                assert old_version != next_version, old_version
                checked = run.wait_message("checked")
                assert (checked["status"], checked["latest"]) == ("available", next_version), checked
                # The old version ends soon after it has started the new one,
                # and may end before the page's last reports get out: the
                # outcome is read from the process, the log and the files.
                def ended_or_refused():
                    answered = message(run, "install-answered", old_version)
                    return run.proc.poll() is not None or (answered and answered["status"] != "installing")
                harness.wait_until(ended_or_refused, 180, "the old version to end after installing")
                answered = message(run, "install-answered", old_version)
                assert answered is None or answered["status"] == "installing", answered
                assert run.proc.wait(timeout=30) == 0
                stages = [m["stage"] for m in run.messages() if m.get("kind") == "progress"]
                # Reports may be lost at the end and the page may see a stage
                # too short to show, but those it saw come in order.
                order = ["download", "verify", "install"]
                assert all(stage in order for stage in stages), stages
                steps = [order.index(stage) for stage in stages]
                assert steps == sorted(set(steps)) and steps[:1] in ([], [0]), stages

                harness.wait_until(lambda: message(run, "updated-card", next_version), 90, "the updated card")
                title = message(run, "updated-card", next_version)["title"]
                assert title == "Updated to v" + next_version, title
                restarted = processes_running(portable)
                assert any(args == ["--updated"] for _, args in restarted), restarted
                assert open(portable, "rb").read() == open(next_binary, "rb").read()
                harness.wait_until(lambda: not os.path.exists(portable + ".old"), 60, "the .old file to go")
                assert not os.path.exists(portable + ".new")
                assert "update: replaced the portable app with " + next_version in session.log_text()
                requested = server.paths_requested()
                assert any(p.startswith("/builds/next?v=" + next_version) for p in requested), requested
            finally:
                run.stop()
                # The new version runs in the old one's process group.
                try:
                    os.killpg(run.proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                harness.wait_until(lambda: not processes_running(portable), 60, "the new version to end")
                session.cleanup()
    finally:
        authority.cleanup()


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    NEXT_BINARY, NEXT_VERSION = sys.argv[2], sys.argv[3]
    del sys.argv[2:]
    sys.exit(harness.main([test_a_portable_copy_updates_itself_and_restarts]))
