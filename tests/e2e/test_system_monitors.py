"""The system workers with real peers: a private PulseAudio server (a null
sink and source in the session's own runtime folder) and another X client's
full-screen window. A volume change made with pactl reaches "volume",
`volume_set` changes what pactl reports, a recording stream shows its
program in the "sys" microphone list, and the full-screen window of another
program makes "sys" report full screen with that program in front. With only an
output, its monitor is no microphone: "volume" has none and `mic_mute` says so."""
import os
import subprocess
import sys

import harness

HERE = os.path.dirname(os.path.abspath(__file__))

# Reports every "volume" and "sys"; once pactl's 30 % has arrived, asks for 65 %.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  let asked = false;
  await api.event.listen('volume', (e) => {
    report('volume', { payload: e.payload });
    if (!asked && Math.abs(e.payload.level - 0.3) < 0.005) {
      asked = true;
      api.core.invoke('volume_set', { level: 0.65 }).then(() => report('asked'));
    }
  });
  await api.event.listen('sys', (e) => report('sys', { payload: e.payload }));
  await api.core.invoke('app_ready', {});
  report('ready');
});
"""


def sink_percent(pulse):
    out = pulse.pactl("get-sink-volume", "speaker").stdout
    return int(out.split("/")[1].strip().rstrip("%"))


def payloads(run, kind):
    return [m["payload"] for m in run.messages() if m.get("kind") == kind]


def stem(path):
    name = os.path.basename(path)
    return name.rsplit(".", 1)[0] if "." in name[1:] else name


def test_volume_and_microphone_with_a_real_sound_server(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        try:
            with harness.PulseServer(session) as pulse:
                run = session.start(SCRIPT)
                recorder = None
                try:
                    run.wait_message("ready")
                    harness.wait_until(lambda: any(p["available"] and abs(p["level"] - 0.5) < 0.005
                                                   for p in payloads(run, "volume")), 60, "the first volume")
                    pulse.pactl("set-sink-volume", "speaker", "30%")
                    run.wait_message("asked", timeout=60)
                    harness.wait_until(lambda: sink_percent(pulse) == 65, 60, "the sink at 65 %")
                    pulse.pactl("set-source-mute", "mic", "1")
                    harness.wait_until(lambda: any(p["mic_muted"] for p in payloads(run, "volume")), 60,
                                       "the microphone muted")

                    recorder = subprocess.Popen(["parecord", "-d", "mic", "--raw", "/dev/null"], env=pulse.env)
                    program = stem(os.path.realpath(subprocess.run(
                        ["sh", "-c", "command -v parecord"], capture_output=True, text=True).stdout.strip()))
                    harness.wait_until(lambda: any(program in p["mic"] for p in payloads(run, "sys")), 60,
                                       f"{program} in the microphone list")
                finally:
                    if recorder:
                        recorder.terminate()
                        recorder.wait(timeout=10)
                    run.stop()
        finally:
            session.cleanup()


# Once a volume has arrived, asks for the microphone's mute and reports the answer.
MIC_MUTE_SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  let asked = false;
  await api.event.listen('volume', (e) => {
    report('volume', { payload: e.payload });
    if (asked || !e.payload.available) return;
    asked = true;
    api.core.invoke('mic_mute', {}).then(() => report('mic_mute', { error: null }),
                                          (error) => report('mic_mute', { error: String(error) }));
  });
  await api.core.invoke('app_ready', {});
});
"""


def test_an_outputs_monitor_is_no_microphone(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        try:
            with harness.PulseServer(session, with_mic=False) as pulse:
                assert pulse.pactl("get-default-source").stdout.strip() == "speaker.monitor"
                run = session.start(MIC_MUTE_SCRIPT)
                try:
                    answer = run.wait_message("mic_mute", timeout=30)
                    assert answer["error"] == "there is no microphone", answer
                    volumes = payloads(run, "volume")
                    assert volumes and not any(p["has_mic"] for p in volumes), volumes
                    assert pulse.pactl("get-source-mute", "speaker.monitor").stdout.strip() == "Mute: no"
                finally:
                    run.stop()
        finally:
            session.cleanup()


def test_full_screen_window_of_another_program(binary):
    with harness.Desktop(width=1024, height=768) as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT)
        client = None
        try:
            run.wait_message("ready")
            harness.wait_until(lambda: payloads(run, "sys"), 60, "a first sample")
            assert not payloads(run, "sys")[-1]["fullscreen"], payloads(run, "sys")[-1]
            client = subprocess.Popen([sys.executable, os.path.join(HERE, "fullscreen_client.py")],
                                      env=dict(os.environ, DISPLAY=desktop.display),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            client.stdout.readline()
            sample = harness.wait_until(
                lambda: next((p for p in payloads(run, "sys") if p["fullscreen"]), None), 60, "full screen")
            assert sample["app"] == stem(os.path.realpath(sys.executable)), sample
            assert sample["app_path"] == os.path.realpath(sys.executable), sample
        finally:
            if client:
                client.stdin.close()
                client.wait(timeout=10)
            run.stop()
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_volume_and_microphone_with_a_real_sound_server, test_an_outputs_monitor_is_no_microphone,
                           test_full_screen_window_of_another_program]))
