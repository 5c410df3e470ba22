"""The window shows only the program's own page, and only that page commands
the host. With the real program: a page script's location change, window,
form, link and frames, and links and text dropped from another X client,
all leave the program's page in place with its bridge answering; a local
server standing in for a remote page sees no request; a frame of another
origin can neither see nor reach the bridge, and its command never runs
(no autostart entry appears); a dropped file still arrives."""
import http.server
import os
import subprocess
import sys
import threading

import harness
from drag_source import DragSource

ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}

# Each click on the island is a probe: the page makes its next attempt to
# leave while the click is going on (so that window.open counts as the user's
# and reaches the host), then answers through an invoke. A document that
# replaced the page would report itself as "foreign" (the seam's script runs
# in every document) and never answer the next probe.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
const handler = (w) => typeof (w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.zarvel);
const autostartCall = JSON.stringify({ cmd: 'autostart_set', args: { on: true } });
if (window.top !== window) {
  const r = { origin: String(self.origin), api: typeof window.__ZARVEL__, handler: handler(window) };
  try { window.webkit.messageHandlers.zarvel.postMessage(autostartCall); r.direct = 'sent'; }
  catch (e) { r.direct = e.name; }
  try {
    parent.document.dispatchEvent(new CustomEvent('zarvel-bridge-call', { detail: '1:' + autostartCall }));
    r.throughParent = 'sent';
  } catch (e) { r.throughParent = e.name; }
  report('frame', r);
} else if (location.origin !== 'zarvel://localhost') {
  report('foreign', { href: location.href });
} else {
  const api = window.__ZARVEL__;
  const invoke = api.core.invoke.bind(api.core);
  // The front end's own island must not move ours.
  api.core.invoke = (cmd, args) => cmd === 'set_hit_rect' ? Promise.resolve(null) : invoke(cmd, args);
  const remote = 'REMOTE';
  const add = (tag, props) => document.body.appendChild(Object.assign(document.createElement(tag), props));
  const attempts = [
    () => { location.href = remote + '/location'; },
    () => { report('opened', { value: String(window.open(remote + '/open')) }); },
    () => { add('a', { href: remote + '/blank', target: '_blank' }).click(); },
    () => { add('a', { href: remote + '/link' }).click(); },
    () => { add('form', { action: remote + '/form', method: 'post' }).submit(); },
    () => {
      // Hidden: the drops below must land on the page itself.
      add('iframe', { src: remote + '/frame', hidden: true });
      const own = document.createElement('iframe');
      own.setAttribute('sandbox', 'allow-scripts');
      own.hidden = true;
      own.src = 'zarvel://localhost/index.html';
      document.body.appendChild(own);
    },
  ];
  let probes = 0;
  // The front end never sees the probes' clicks.
  const swallow = (e) => { e.stopImmediatePropagation(); e.preventDefault(); };
  for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup']) window.addEventListener(type, swallow, true);
  window.addEventListener('click', (e) => {
    if (!e.isTrusted) return;  // the attempts' own link clicks
    swallow(e);
    const n = probes++;
    if (attempts[n]) attempts[n]();
    invoke('zarvel_test_echo', { n }).then((echo) => report('probe', { n, href: location.href, echo }));
  }, true);
  afterLoad(async () => {
    report('loaded', { href: location.href, handler: handler(window) });
    await api.event.listen('hover', (e) => report('hover', { on: e.payload }));
    await api.event.listen('zarvel://drag-drop', (e) => report('file-drop', { paths: e.payload.paths }));
    document.addEventListener('dragenter', () => report('page-dragenter'), true);
    await invoke('set_hit_rect', ISLAND);
    report('ready');
  });
}
""".replace("ISLAND", str(ISLAND).replace("'", '"'))


class RemotePage:
    """A local HTTP server standing in for a remote page; records every
    request it gets."""

    def __init__(self):
        self.requests = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self):
                outer.requests.append(f"{self.command} {self.path}")
                body = b"<!doctype html><title>remote</title><p>remote page</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = do_POST = _answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def kinds(run, kind):
    return [m for m in run.messages() if m.get("kind") == kind]


def test_only_the_program_page_stays_and_commands(binary):
    remote = RemotePage()
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT.replace("REMOTE", remote.url))
        env = dict(os.environ, DISPLAY=desktop.display)
        probes = 0

        def probe():
            nonlocal probes
            n = probes
            probes += 1
            subprocess.run(["xdotool", "mousemove", *map(str, over_island)], env=env, check=True)
            harness.wait_until(lambda: hovering(), 60, "the pointer over the island")
            subprocess.run(["xdotool", "click", "1"], env=env, check=True)
            m = harness.wait_until(lambda: next((p for p in kinds(run, "probe") if p["n"] == n), None), 30,
                                   f"probe {n}: the program's page answering")
            assert m["href"] == "zarvel://localhost/index.html" and m["echo"] == {"n": n}, m

        def drop(source, x, y):
            entered = len(kinds(run, "page-dragenter"))
            source.drag_to(x, y, hover_until=lambda: len(kinds(run, "page-dragenter")) > entered)
            return source.wait_end()

        def hovering():
            hover = kinds(run, "hover")
            return hover and hover[-1]["on"]

        try:
            run.wait_message("ready")
            x, y, _, _ = desktop.window_geometry("zarvel notch")
            over_island = (x + 360, y + 20)
            loaded = kinds(run, "loaded")[0]
            # Not even the program's page reaches the handler directly.
            assert loaded["handler"] == "undefined", loaded

            # A location change, window.open, a link to a new window, a link,
            # a form, frames: each is followed by a probe of the same page.
            for _ in range(7):
                probe()
            assert [m["value"] for m in kinds(run, "opened")] == ["null"], kinds(run, "opened")
            frame = run.wait_message("frame")
            assert frame["origin"] == "null", frame
            assert (frame["api"], frame["handler"]) == ("undefined", "undefined"), frame
            assert (frame["direct"], frame["throughParent"]) == ("TypeError", "SecurityError"), frame

            with DragSource(desktop, uris=[remote.url + "/dropped-link"]) as source:
                drop(source, *over_island)
            probe()
            with DragSource(desktop, text=remote.url + "/dropped-text") as source:
                drop(source, *over_island)
            probe()
            # Files still arrive.
            dropped = os.path.join(session.root, "dropped file.txt")
            open(dropped, "w").close()
            with DragSource(desktop, uris=["file://" + dropped.replace(" ", "%20")]) as source:
                assert drop(source, *over_island) == "end"
            assert run.wait_message("file-drop")["paths"] == [dropped]
            probe()

            assert remote.requests == [], remote.requests
            assert kinds(run, "foreign") == [], kinds(run, "foreign")
            assert len(kinds(run, "loaded")) == 1, kinds(run, "loaded")
            autostart = os.path.join(session.dirs["config"], "autostart")
            assert not os.path.isdir(autostart) or os.listdir(autostart) == [], os.listdir(autostart)
        finally:
            run.stop()
            session.cleanup()
            remote.close()


if __name__ == "__main__":
    sys.exit(harness.main([test_only_the_program_page_stays_and_commands]))
