"""The monitors against real peers: mpv with its MPRIS plugin playing a
generated tone on a private session bus, notify-send with a mock notification
service on the same bus, BlueZ stood in by its mock on a private system bus,
and an X client whose window is titled like a Zoom meeting. One run of the
program serves all four, so CI starts WebKit once."""
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
import zlib

import harness

# python3-dbusmock is Debian's package: the system interpreter has it even
# when another python3 comes first on PATH.
SYSTEM_PYTHON = "/usr/bin/python3"
DEVICE = ("11:22:33:44:55:66", "Zed Buds")

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const invoke = (cmd, args) => api.core.invoke(cmd, args);
  let paused = false, seeked = false;
  // As the Music panel: only a loaded track (one with a length) is
  // commanded; a player may announce itself before it has opened the file,
  // and drops a seek made then.
  const react = async (name, p) => {
    if (name !== 'media' || !p.has || !(p.dur_ms > 0)) return;
    if (p.playing && !paused) {
      paused = true;
      report('command', { result: await invoke('media_cmd', { action: 'play_pause' }) });
    } else if (!p.playing && paused && !seeked) {
      seeked = true;
      report('command', { result: await invoke('media_cmd', { action: 'seek', value: 5000 }) });
    }
  };
  for (const name of ['media', 'media-art', 'notif', 'notif-status', 'bt']) {
    await api.event.listen(name, (e) => {
      report('event', { event: e.event, payload: e.payload });
      react(e.event, e.payload).catch((err) => report('error', { error: String(err) }));
    });
  }
  await invoke('app_ready', {});
  const meeting = await invoke('meeting_action', { appName: 'Zoom', action: 'mute' })
    .then((r) => ({ ok: r }), (e) => ({ error: String(e) }));
  report('meeting', meeting);
  report('ready');
});
"""


def write_tone(path, seconds=30, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"\0\0" * rate * seconds)


def write_png(path, rgb, edge=8):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(rgb) * edge for _ in range(edge))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", edge, edge, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Peers:
    """Private buses and the programs on them; everything is stopped on exit."""

    def __init__(self, root, display):
        self.root, self.display = root, display
        self.procs = []
        self.env = {}

    def start(self, args, env=None, stdout=subprocess.DEVNULL):
        p = subprocess.Popen(args, env=dict(os.environ, **self.env, **(env or {})), stdout=stdout,
                             stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def bus(self):
        p = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        address = p.stdout.readline().decode().strip()
        if not address:
            raise AssertionError("dbus-daemon did not start")
        return address

    def call(self, system, dest, path, method, *args):
        r = subprocess.run(["dbus-send", "--system" if system else "--session", "--print-reply", f"--dest={dest}",
                            path, method, *args], env=dict(os.environ, **self.env), capture_output=True, text=True)
        return r.stdout if r.returncode == 0 else None

    def wait_name(self, system, name):
        harness.wait_until(lambda: name in (self.call(system, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus.ListNames") or ""), 60, name)

    def player_property(self, name):
        return self.call(False, "org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                         "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
                         f"string:{name}") or ""

    def __enter__(self):
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.bus(), "DBUS_SYSTEM_BUS_ADDRESS": self.bus()}
        return self

    def __exit__(self, *exc):
        harness.stop_all(self.procs)


def key_events(xev_log):
    with open(xev_log, errors="replace") as f:
        return re.findall(r"(KeyPress|KeyRelease) event.*?\(keysym 0x[0-9a-f]+, (\w+)\)", f.read(), re.S)


def events(run, name):
    return [m["payload"] for m in run.messages() if m.get("kind") == "event" and m["event"] == name]


def wait_event(run, name, predicate, what, timeout=60):
    return harness.wait_until(lambda: next((p for p in events(run, name) if predicate(p)), None), timeout, what)


def test_what_plays_notifies_connects_and_meets_reaches_the_page(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        media = os.path.join(session.root, "media")
        os.makedirs(media)
        write_tone(os.path.join(media, "tone.wav"))
        write_png(os.path.join(media, "cover.png"), (200, 30, 30))  # the plugin's folder artwork
        icon = os.path.join(session.root, "icon.png")
        write_png(icon, (30, 30, 200))
        zoom = os.path.join(session.root, "zoom")  # a client whose executable is named like Zoom's
        shutil.copy("/usr/bin/xev", zoom)
        xev_log = os.path.join(session.root, "xev.txt")
        run = None
        with Peers(session.root, desktop.display) as peers, open(xev_log, "wb") as xev_out:
            try:
                peers.start([SYSTEM_PYTHON, "-m", "dbusmock", "--template", "notification_daemon"])
                peers.start([SYSTEM_PYTHON, "-m", "dbusmock", "--system", "--template", "bluez5"])
                peers.wait_name(True, "org.bluez")
                peers.call(True, "org.bluez", "/", "org.bluez.Mock.AddAdapter", "string:hci0", "string:desk")
                peers.call(True, "org.bluez", "/", "org.bluez.Mock.AddDevice", "string:hci0",
                           f"string:{DEVICE[0]}", f"string:{DEVICE[1]}")
                peers.call(True, "org.bluez", "/", "org.bluez.Mock.ConnectDevice", "string:hci0",
                           f"string:{DEVICE[0]}")
                peers.wait_name(False, "org.freedesktop.Notifications")

                xev = peers.start(["stdbuf", "-oL", zoom, "-name", "Zoom Meeting", "-geometry", "300x200+40+300",
                                   "-event", "keyboard"], env={"DISPLAY": desktop.display}, stdout=xev_out)
                wid = desktop.window_id("Zoom Meeting")
                subprocess.run(["xprop", "-id", wid, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                                str(xev.pid)], env=dict(os.environ, DISPLAY=desktop.display), check=True)

                run = session.start(SCRIPT, extra_env=peers.env)
                run.wait_message("ready")
                # The player starts after the program has listed the players,
                # as one started by the user later does.
                peers.start(["mpv", "--no-config", "--ao=null", "--vo=null", "--really-quiet", "--loop-file=inf",
                             "--script=/usr/lib/mpv-mpris/mpris.so", "--force-media-title=Zarvel Tone",
                             os.path.join(media, "tone.wav")])
                peers.wait_name(False, "org.mpris.MediaPlayer2.mpv")

                # Meeting: the mute chord reached the meeting window.
                meeting = run.wait_message("meeting")
                assert meeting.get("ok", "x") is None, meeting
                # Pressed in order, released in reverse.
                chord = [("KeyPress", "Alt_L"), ("KeyPress", "a"), ("KeyRelease", "a"), ("KeyRelease", "Alt_L")]
                harness.wait_until(lambda: key_events(xev_log) == chord, 60, "Alt+A in the meeting window")

                # Media: title and artwork, then the player obeys pause and seek.
                wait_event(run, "media", lambda p: p["title"] == "Zarvel Tone" and p["playing"], "the tone playing")
                # A new track's first answer may come before its picture (url null).
                art = wait_event(run, "media-art", lambda p: (p["key"] or "").startswith("Zarvel Tone|") and p["url"],
                                 "its artwork")
                assert art["url"].startswith("data:image/png;base64,"), art
                wait_event(run, "media", lambda p: p["title"] == "Zarvel Tone" and not p["playing"], "paused")
                harness.wait_until(lambda: '"Paused"' in peers.player_property("PlaybackStatus"), 60, "mpv paused")
                wait_event(run, "media", lambda p: not p["playing"] and 4000 <= p["pos_ms"] <= 6000, "seeked")

                def position_us():
                    text = peers.player_property("Position").split()
                    return int(text[-1]) if text and text[-1].lstrip("-").isdigit() else -1
                harness.wait_until(lambda: 4_000_000 <= position_us() <= 6_000_000, 60, "mpv at about 5 s")

                # Notifications: notify-send's texts and icon arrive as "notif".
                status = wait_event(run, "notif-status", lambda p: True, "notif-status")
                assert status == {"available": True, "reason": ""}, status
                subprocess.run(["notify-send", "-i", icon, 'Anna said "hi"', "See you <b>soon</b>"],
                               env=dict(os.environ, **peers.env), check=True, timeout=20)
                notif = wait_event(run, "notif", lambda p: True, "the notification")
                assert notif["title"] == 'Anna said "hi"' and notif["body"] == "See you <b>soon</b>", notif
                assert notif["icon"].startswith("data:image/png;base64,"), notif

                # Bluetooth: the connected device is listed, and goes when it disconnects.
                wait_event(run, "bt", lambda p: p == {"devices": [DEVICE[1]]}, "the connected device")
                peers.call(True, "org.bluez", "/", "org.bluez.Mock.DisconnectDevice", "string:hci0",
                           f"string:{DEVICE[0]}")
                wait_event(run, "bt", lambda p: p == {"devices": []}, "the device gone")
                errors = [m for m in run.messages() if m.get("kind") == "error"]
                assert not errors, errors
            except AssertionError:
                if run:
                    print(run.output_text(), file=sys.stderr)
                raise
            finally:
                if run:
                    run.stop()
        session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_what_plays_notifies_connects_and_meets_reaches_the_page]))
