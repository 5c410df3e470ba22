"""The real program under Xvfb: the page comes from the program's own scheme
with its content-security policy, invokes make the round trip, events from a
worker thread arrive in order, an unknown path gets a 404, and an exit asked
of the event loop ends the process with code 0."""
import sys

import harness

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const r = { href: location.href, origin: location.origin, title: document.title };
  r.echo = await api.core.invoke('zarvel_test_echo', { n: 1, text: 'é "quoted" </script>', list: [1, 2] });
  try { await api.core.invoke('no_such_command', {}); r.unknown = 'resolved'; }
  catch (e) { r.unknown = e; }
  const seen = [];
  const unlisten = await api.event.listen('zarvel-test', (e) => seen.push([e.event, e.payload]));
  r.emitted = await api.core.invoke('zarvel_test_emit', { name: 'zarvel-test', count: 200 });
  const deadline = Date.now() + 20000;
  while (seen.length < 200 && Date.now() < deadline) await new Promise((ok) => setTimeout(ok, 20));
  r.events = seen;
  unlisten();
  await api.core.invoke('zarvel_test_emit', { name: 'zarvel-test', count: 1 });
  await new Promise((ok) => setTimeout(ok, 100));
  r.afterUnlisten = seen.length;
  const missing = await fetch('/no/such/file.js');
  r.missing = missing.status;
  const page = await fetch('/index.html');
  r.pageType = page.headers.get('content-type');
  r.pagePolicy = page.headers.get('content-security-policy');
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
    assert r["pagePolicy"] == "script-src 'self'; object-src 'none'; base-uri 'none'", r["pagePolicy"]


if __name__ == "__main__":
    sys.exit(harness.main([test_bridge_round_trips]))
