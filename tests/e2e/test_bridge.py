"""The real program under Xvfb: the page comes from the program's own scheme
with its content-security policy (no address but its own for the page's
fetches), invokes make the round trip (also with text cut inside a UTF-16
pair), events from a
worker thread arrive in order, an unknown path gets a 404, and an exit asked
of the event loop ends the process with code 0. The page's collections, which
the calls set off, run on one marker: no helper threads to hand a small heap
around (those hand-offs were the calls' slow tail)."""
import collections
import os
import sys

import harness

POLICY = "script-src 'self'; object-src 'none'; base-uri 'none'; connect-src 'self'"

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const r = { href: location.href, origin: location.origin, title: document.title };
  r.echo = await api.core.invoke('zarvel_test_echo', { n: 1, text: 'é "quoted" </script>', list: [1, 2] });
  // Text cut in the middle of an emoji still makes the round trip.
  r.cut = await api.core.invoke('zarvel_test_echo', { text: 'ab\ud83d' });
  try { await api.core.invoke('no_such_command', {}); r.unknown = 'resolved'; }
  catch (e) { r.unknown = e; }
  const seen = [];
  const unlisten = await api.event.listen('zarvel-test', (e) => seen.push([e.event, e.payload]));
  r.emitted = await api.core.invoke('zarvel_test_emit', { name: 'zarvel-test', count: 200 });
  const deadline = Date.now() + 60000;
  while (seen.length < 200 && Date.now() < deadline) await new Promise((ok) => setTimeout(ok, 20));
  r.events = seen;
  unlisten();
  // A second listener hears the next event: by then the first would have.
  let hear;
  const heard = new Promise((ok) => { hear = ok; });
  await api.event.listen('zarvel-test', () => hear());
  await api.core.invoke('zarvel_test_emit', { name: 'zarvel-test', count: 1 });
  await heard;
  r.afterUnlisten = seen.length;
  const missing = await fetch('/no/such/file.js');
  r.missing = missing.status;
  const page = await fetch('/index.html');
  r.pageType = page.headers.get('content-type');
  r.pagePolicy = page.headers.get('content-security-policy');
  // The page reaches no address of its own accord: the web goes through http_get.
  const blocked = new Promise((ok) => document.addEventListener('securitypolicyviolation',
    (e) => ok(e.effectiveDirective), { once: true }));
  fetch('http://127.0.0.1:9/').catch(() => {});
  // The deadline only guards a page that lets the request through.
  r.blocked = await Promise.race([blocked, new Promise((ok) => setTimeout(() => ok('not blocked'), 60000))]);
  report('done', r);
  await api.core.invoke('zarvel_test_exit');
});
"""


def test_bridge_round_trips(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT)
        try:
            r = run.wait_message("done")
            # An orderly exit through the event loop ends the process with 0.
            code = run.proc.wait(timeout=60)
        finally:
            run.stop()
            session.cleanup()
    assert code == 0, code
    assert r["href"] == "zarvel://localhost/index.html", r["href"]
    assert r["echo"] == {"n": 1, "text": 'é "quoted" </script>', "list": [1, 2]}, r["echo"]
    assert r["unknown"] == "command no_such_command not found", r["unknown"]
    assert r["emitted"] == 200
    assert r["events"] == [["zarvel-test", i] for i in range(200)], r["events"][:10]
    assert r["afterUnlisten"] == 200
    assert r["missing"] == 404
    assert r["pageType"].startswith("text/html"), r["pageType"]
    assert r["cut"] == {"text": "ab\ufffd"}, r["cut"]
    assert r["pagePolicy"] == POLICY, r["pagePolicy"]
    assert r["blocked"] == "connect-src", r["blocked"]


# Enough calls for the page's script heap to be collected several times over.
BUSY_SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  for (let i = 0; i < 5000; i++) await api.core.invoke('zarvel_test_echo', { i, text: 'x'.repeat(200) });
  report('called');
});
"""


def thread_names(pid):
    names = collections.Counter()
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            names[open(f"/proc/{pid}/task/{task}/comm").read().strip()] += 1
        except OSError:
            pass  # ended meanwhile
    return names


def test_page_collects_on_one_marker(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(BUSY_SCRIPT)
        try:
            run.wait_message("called")
            web = harness.web_processes(run.proc.pid)
            threads = [thread_names(p) for p in web]
        finally:
            run.stop()
            session.cleanup()
    assert len(web) == 1, web
    # The engine names the collector's helper markers "HeapHelper".
    assert threads[0]["HeapHelper"] == 0, threads[0]


if __name__ == "__main__":
    sys.exit(harness.main([test_bridge_round_trips, test_page_collects_on_one_marker]))
