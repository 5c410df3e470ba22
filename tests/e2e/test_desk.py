"""The real program under Xvfb with its desk features: a file written in
steps into the watched Downloads folder raises the running and then the
finished download on the page; an app of a fixture desktop-entry tree is
listed and started with its arguments kept whole (seen by the program it
starts); a file dragged from another X client onto the island arrives as a
"file-drag" drop with its path."""
import os
import sys

import harness
from drag_source import DragSource

ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  // The front end's own island must not move ours.
  const invoke = api.core.invoke.bind(api.core);
  api.core.invoke = (cmd, args) => cmd === 'set_hit_rect' ? Promise.resolve(null) : invoke(cmd, args);
  await api.event.listen('file-drag', (e) => report('file-drag', { payload: e.payload }));
  document.addEventListener('dragenter', () => report('page-dragenter'), true);
  await invoke('set_hit_rect', ISLAND);
  await api.event.listen('downloads', (e) => report('downloads', { payload: e.payload }));
  await api.event.listen('download-done', (e) => report('download-done', { payload: e.payload }));
  const apps = await api.core.invoke('apps_list', {});
  report('apps', { apps });
  const probe = apps.find((a) => a.name === 'Zarvel Probe');
  const answer = async (command, args) => {
    try { return { reply: await api.core.invoke(command, args) }; } catch (e) { return { error: String(e) }; }
  };
  report('launched', await answer('launch_app', { target: probe.target, args: "one 'two words' ; $HOME `id`" }));
  report('missing', await answer('launch_app', { target: 'shell:AppsFolder\\no-such-app' }));
  report('ready');
});
""".replace("ISLAND", str(ISLAND).replace("'", '"'))

PROBE = """#!/bin/sh
printf '%s\\n' "$@" > "$0.out.tmp" && mv "$0.out.tmp" "$0.out"
"""


def of_kind(run, kind):
    return [m for m in run.messages() if m.get("kind") == kind]


def downloads_seen(run, predicate):
    return lambda: any(predicate(m["payload"]["items"]) for m in of_kind(run, "downloads"))


def test_downloads_and_app_launch(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        downloads = os.path.join(session.dirs["home"], "Downloads")
        os.makedirs(downloads)
        apps_root = os.path.join(session.root, "share")
        os.makedirs(os.path.join(apps_root, "applications", "zarvel"))
        probe = os.path.join(session.root, "probe.sh")
        with open(probe, "w") as f:
            f.write(PROBE)
        os.chmod(probe, 0o755)
        with open(os.path.join(apps_root, "applications", "zarvel", "probe.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Zarvel Probe\nExec={probe} --from-entry %U\n")
        with open(os.path.join(apps_root, "applications", "hidden.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Hidden One\nExec=true\nNoDisplay=true\n")
        run = session.start(SCRIPT, extra_env={"XDG_DATA_DIRS": apps_root})
        try:
            run.wait_message("ready")
            apps = run.wait_message("apps")["apps"]
            launched = run.wait_message("launched")
            missing = run.wait_message("missing")
            argv = harness.wait_until(lambda: os.path.exists(probe + ".out") and open(probe + ".out").read(), 20,
                                      "the started app's arguments")

            partial = os.path.join(downloads, "big.iso.part")
            with open(partial, "wb") as f:
                f.write(b"x" * 1000)
            harness.wait_until(downloads_seen(run, lambda items: [(i["name"], i["size"]) for i in items]
                                              == [("big.iso", 1000)]), 20, "the running download")
            with open(partial, "ab") as f:
                f.write(b"x" * 5000)
            harness.wait_until(downloads_seen(run, lambda items: len(items) == 1 and items[0]["size"] == 6000
                                              and items[0]["speed"] > 0), 20, "the download's speed")
            os.rename(partial, os.path.join(downloads, "big.iso"))
            done = run.wait_message("download-done", timeout=20)["payload"]
            harness.wait_until(downloads_seen(run, lambda items: items == []), 20, "the emptied list")

            dropped = os.path.join(session.root, "dropped file #1.txt")
            open(dropped, "w").close()
            x, y, _, _ = desktop.window_geometry("zarvel notch")
            with DragSource(desktop, uris=["file://" + dropped.replace(" ", "%20").replace("#", "%23")]) as source:
                source.drag_to(x + 360, y + 20, hover_until=lambda: of_kind(run, "page-dragenter"))
                dragged = source.wait_end()
            drop = harness.wait_until(lambda: [m["payload"] for m in of_kind(run, "file-drag")
                                               if m["payload"]["kind"] == "drop"], 20, "the file-drag drop")
        finally:
            run.stop()
            session.cleanup()
    assert apps == [{"name": "Zarvel Probe", "target": "shell:AppsFolder\\zarvel-probe"}], apps
    assert launched == {"kind": "launched", "at": launched["at"], "reply": None}, launched
    assert argv.split("\n")[:-1] == ["--from-entry", "one", "two words", ";", "$HOME", "`id`"], argv
    assert missing["error"] == 'couldn\'t open "shell:AppsFolder\\no-such-app" (error 2)', missing
    assert done == {"name": "big.iso", "path": os.path.join(downloads, "big.iso")}, done
    assert dragged == "end", dragged
    assert drop == [{"kind": "drop", "paths": [dropped]}], drop


if __name__ == "__main__":
    sys.exit(harness.main([test_downloads_and_app_launch]))
