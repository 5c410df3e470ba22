"""The real program under Xvfb with its desk features: a file written in
steps into the watched Downloads folder raises the running and then the
finished download on the page; an app of a fixture desktop-entry tree is
listed and started with its arguments kept whole (seen by the program it
starts); a file dragged from another X client onto the island arrives as a
"file-drag" drop with its path; a shelf file dragged out of the island lands
on another X client as its file URI, and each drag out, dropped or cancelled
with Esc, ends with one "shelf-drag-end". While the link opener or the
session lock takes its time, other commands answer at once."""
import json
import os
import subprocess
import sys

import harness
from drag_source import DragSource
from drop_target import DropTarget

ISLAND = {"x": 260, "y": 0, "w": 200, "h": 40}
# The built-in targets every new user's Quick Launch list starts with: the
# icon theme knows none of them, and the panel then draws its own glyphs.
DEFAULT_TARGETS = [
    "zarvel:files",
    "zarvel:settings",
    "zarvel:calculator",
    "zarvel:text-editor",
    "zarvel:system-monitor",
    "zarvel:downloads",
    "zarvel:screenshot",
    "zarvel:lock",
]

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  // The front end's own island must not move ours.
  const invoke = api.core.invoke.bind(api.core);
  api.core.invoke = (cmd, args) => cmd === 'set_hit_rect' ? Promise.resolve(null) : invoke(cmd, args);
  await api.event.listen('file-drag', (e) => report('file-drag', { payload: e.payload }));
  document.addEventListener('dragenter', () => report('page-dragenter'), true);
  await invoke('set_hit_rect', ISLAND);
  await api.event.listen('hover', (e) => report('hover', { payload: e.payload }));
  await api.event.listen('shelf-drag-end', (e) => report('shelf-drag-end', { payload: e.payload }));
  window.addEventListener('mousedown', () => {
    invoke('shelf_drag', { paths: [SHELF_FILE] }).then((reply) => report('shelf-drag', { reply }));
  }, true);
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
  report('default-icons', await answer('app_icons', { targets: DEFAULT_TARGETS }));
  report('ready');
});
""".replace("ISLAND", json.dumps(ISLAND)).replace("DEFAULT_TARGETS", json.dumps(DEFAULT_TARGETS))

PROBE = """#!/bin/sh
printf '%s\\n' "$@" > "$0.out.tmp" && mv "$0.out.tmp" "$0.out"
"""


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


def answer_to_last_move(desktop, target, x, y):
    """Moves by a pixel until the drop target has answered the drag's newest
    position: only a drop on an answered position counts."""
    for nudge in range(60):
        before = target.motions()
        xdotool(desktop, "mousemove", x + nudge % 2, y)
        try:
            harness.wait_until(lambda: target.motions() > before, 1, "the target's answer")
            return
        except AssertionError:
            continue
    raise AssertionError("the drop target never answered the drag")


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
        shelf_file = os.path.join(session.root, "shelf file.txt")
        open(shelf_file, "w").close()
        script = SCRIPT.replace("SHELF_FILE", json.dumps(shelf_file))
        run = session.start(script, extra_env={"XDG_DATA_DIRS": apps_root})
        try:
            run.wait_message("ready")
            apps = run.wait_message("apps")["apps"]
            launched = run.wait_message("launched")
            missing = run.wait_message("missing")
            default_icons = run.wait_message("default-icons")
            argv = harness.wait_until(lambda: os.path.exists(probe + ".out") and open(probe + ".out").read(), 60,
                                      "the started app's arguments")

            partial = os.path.join(downloads, "big.iso.part")
            with open(partial, "wb") as f:
                f.write(b"x" * 1000)
            harness.wait_until(downloads_seen(run, lambda items: [(i["name"], i["size"]) for i in items]
                                              == [("big.iso", 1000)]), 60, "the running download")
            with open(partial, "ab") as f:
                f.write(b"x" * 5000)
            harness.wait_until(downloads_seen(run, lambda items: len(items) == 1 and items[0]["size"] == 6000
                                              and items[0]["speed"] > 0), 60, "the download's speed")
            os.rename(partial, os.path.join(downloads, "big.iso"))
            done = run.wait_message("download-done", timeout=60)["payload"]
            harness.wait_until(downloads_seen(run, lambda items: items == []), 60, "the emptied list")

            dropped = os.path.join(session.root, "dropped file #1.txt")
            open(dropped, "w").close()
            x, y, _, _ = desktop.window_geometry("zarvel notch")
            with DragSource(desktop, uris=["file://" + dropped.replace(" ", "%20").replace("#", "%23")]) as source:
                source.drag_to(x + 360, y + 20, hover_until=lambda: of_kind(run, "page-dragenter"))
                dragged = source.wait_end()
            drop = harness.wait_until(lambda: [m["payload"] for m in of_kind(run, "file-drag")
                                               if m["payload"]["kind"] == "drop"], 60, "the file-drag drop")

            island = (x + 360, y + 20)
            with DropTarget(desktop) as target:
                # The window takes the click only once the pointer poller has
                # seen the pointer over the island.
                xdotool(desktop, "mousemove", *island)
                harness.wait_until(lambda: [m for m in of_kind(run, "hover") if m["payload"]], 60, "the hover")
                xdotool(desktop, "mousedown", 1)
                harness.wait_until(lambda: of_kind(run, "shelf-drag"), 60, "the drag out to start")
                tx, ty = target.centre()
                for i in range(1, 9):
                    xdotool(desktop, "mousemove", "--sync", island[0] + (tx - island[0]) * i // 8,
                            island[1] + (ty - island[1]) * i // 8)
                answer_to_last_move(desktop, target, tx, ty)
                xdotool(desktop, "mouseup", 1)
                harness.wait_until(lambda: len(of_kind(run, "shelf-drag-end")) == 1, 60, "the dropped drag's end")
                dropped_out = harness.wait_until(target.drops, 60, "the drop on the other client")

                hovers = len(of_kind(run, "hover"))
                xdotool(desktop, "mousemove", *island)
                harness.wait_until(lambda: [m for m in of_kind(run, "hover")[hovers:] if m["payload"]], 60,
                                   "the second hover")
                xdotool(desktop, "mousedown", 1)
                harness.wait_until(lambda: len(of_kind(run, "shelf-drag")) == 2, 60, "the second drag out")
                xdotool(desktop, "mousemove", "--sync", island[0] + 40, island[1] + 200)
                xdotool(desktop, "key", "Escape")
                harness.wait_until(lambda: len(of_kind(run, "shelf-drag-end")) == 2, 60, "the cancelled drag's end")
                xdotool(desktop, "mouseup", 1)
            ends = [m["payload"] for m in of_kind(run, "shelf-drag-end")]
        finally:
            run.stop()
            session.cleanup()
    assert apps == [{"name": "Zarvel Probe", "target": "shell:AppsFolder\\zarvel-probe"}], apps
    assert launched == {"kind": "launched", "at": launched["at"], "reply": None}, launched
    assert argv.split("\n")[:-1] == ["--from-entry", "one", "two words", ";", "$HOME", "`id`"], argv
    assert default_icons.get("reply") == [None] * len(DEFAULT_TARGETS), default_icons
    assert missing["error"] == 'couldn\'t open "shell:AppsFolder\\no-such-app" (error 2)', missing
    assert done == {"name": "big.iso", "path": os.path.join(downloads, "big.iso")}, done
    assert dragged == "end", dragged
    assert drop == [{"kind": "drop", "paths": [dropped]}], drop
    assert dropped_out == [["file://" + shelf_file.replace(" ", "%20")]], dropped_out
    assert ends == [True, False], ends


# While each waiting command is running, an echo is asked for and timed; the
# waiting command's answer is reported when it comes.
WAITING = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const waits = [['open_url', { url: 'https://example.com/' }],
                 ['launch_app', { target: 'rundll32.exe', args: 'user32.dll,LockWorkStation' }]];
  for (const [cmd, args] of waits) {
    let answered = false;
    api.core.invoke(cmd, args).then(() => { answered = true; }, () => { answered = true; });
    const started = performance.now();
    await api.core.invoke('zarvel_test_echo', { cmd });
    report('echo', { cmd, ms: performance.now() - started, waiting_answered: answered });
  }
});
"""


def test_commands_waiting_for_a_child_leave_the_others_free(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        # A link opener and a session lock that take ten seconds, first on PATH.
        bin_dir = os.path.join(session.root, "bin")
        os.mkdir(bin_dir)
        for program in ("xdg-open", "loginctl"):
            path = os.path.join(bin_dir, program)
            with open(path, "w") as f:
                f.write("#!/bin/sh\nexec sleep 10\n")
            os.chmod(path, 0o755)
        run = session.start(WAITING, extra_env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})
        try:
            for cmd in ("open_url", "launch_app"):
                echo = harness.wait_until(
                    lambda: next((m for m in run.messages() if m.get("kind") == "echo" and m["cmd"] == cmd), None),
                    60, f"the echo while {cmd} waits")
                assert not echo["waiting_answered"], f"{cmd} answered before the echo: {echo}"
                print(f"echo while {cmd} waits on its child: {echo['ms']:.1f} ms")
        finally:
            run.stop()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_downloads_and_app_launch, test_commands_waiting_for_a_child_leave_the_others_free]))
