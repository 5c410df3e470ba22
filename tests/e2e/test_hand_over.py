"""The pill stays on screen while the start-up greeting comes and hands over
to a track that was already playing: in every frame the compositor shows,
from the greeting's arrival until the playing pill has settled, the pill
covers the middle of the top row. A web view that moves the pill's drawing
from one of its compositing layers to another can show a frame with nothing
in it, or with only part of it, the wallpaper where the pill was, for a
frame or until the page paints again.

Such frames came where the web view's threads wait for a processor (not in
ten starts on an idle machine with eight): the program runs on one
processor here, as on a small or busy machine, where one start in two to
five showed one. It starts several times, mpv playing a tone through its
MPRIS plugin on a private session bus all along."""
import os
import sys

import harness
import test_monitors
from row_watch import RowWatch, rgb

TITLE = "zarvel notch"
STARTS = 8
# The half width of the middle of the top row that every pill of the
# hand-over covers, whatever its size and motion: well inside the half width
# of the narrowest pill, the resting one (196 px wide). Its ends may be a
# frame behind one another as the pill changes size, and once in a few
# hundred starts a frame showed it up to 35 px off its place: the pill is
# still there, so those are not the frames this test is about.
HALF_ROW = 60
# A pixel this close to the wallpaper in every channel shows it (the pill's
# soft edges blend a faint tint into it).
WALLPAPER_NEAR = 24

# The island's states as the page reaches them, observed from the first
# parse on so that an early greeting is not missed.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
document.addEventListener('DOMContentLoaded', async () => {
  try {
    const island = document.getElementById('island');
    const until = (test) => new Promise((ok) => {
      const check = () => { if (test()) { watch.disconnect(); ok(); } };
      const watch = new MutationObserver(check);
      watch.observe(island, { attributes: true, attributeFilter: ['class'], subtree: true, childList: true });
      check();
    });
    const frame = () => new Promise((ok) => requestAnimationFrame(ok));
    // The pill's own motion (its size, its nudge, its layers coming and
    // going) has ended, and a frame after it has been drawn; what the
    // layers hold may go on moving (the equaliser does for good).
    const settled = async () => {
      const own = (el) => el === island || el.parentElement === island || el.matches('.layer');
      await Promise.all(island.getAnimations({ subtree: true })
        .filter((a) => a.playState === 'running' && a.effect.getTiming().iterations !== Infinity && own(a.effect.target))
        .map((a) => a.finished.catch(() => {})));
      await frame();
      await frame();
    };
    const greeting = () => island.classList.contains('mode-activity') && island.querySelector('.layer.activity .act.greet');
    const playing = () => island.classList.contains('mode-idle') && island.querySelector('.layer.idle.on .eq:not(.paused)');

    await until(greeting);
    report('greeting');
    await until(() => !island.classList.contains('mode-activity'));
    await until(playing);
    await settled();
    report('playing pill');
  } catch (e) {
    report('error', { error: String(e && e.stack || e) });
  }
});
"""


def shows_wallpaper(pixel):
    return max(abs(a - b) for a, b in zip(pixel, harness.WALLPAPER)) <= WALLPAPER_NEAR


def wallpaper_spans(samples, since, width):
    """From the first sample at or after `since` that shows the pill across
    the row, the runs of samples that show the wallpaper somewhere in it,
    each as (first, last, count, where) with `where` the wallpaper's extent
    in the run's first sample, in pixels from the centre; and whether the
    pill showed."""
    centre = width // 2
    spans, current, seen = [], None, False
    walls = {}  # a start's thousands of samples hold a handful of rows
    for taken, row in samples:
        if taken < since:
            continue
        if row not in walls:
            walls[row] = [i - centre for i in range(width) if shows_wallpaper(rgb(row, i))]
        wall = walls[row]
        if not wall:
            seen = True
            if current:
                spans.append(tuple(current))
                current = None
        elif seen:
            current = current or [taken, taken, 0, (wall[0], wall[-1])]
            current[1], current[2] = taken, current[2] + 1
    if current:
        spans.append(tuple(current))
    return spans, seen


def watch_one_start(session, desktop, env, binary, n):
    """Watches start `n` from its greeting until the playing pill has
    settled; returns what went wrong, one line each."""
    # taskset runs the program in its own place (the process the run
    # stops), and the web view's processes inherit its one processor.
    cpu = max(os.sched_getaffinity(0))
    run = session.start(SCRIPT, args=("-c", str(cpu), binary), extra_env=env)
    try:
        x, y, width, _ = desktop.window_geometry(TITLE)
        with RowWatch(desktop.display, x + width // 2 - HALF_ROW, y, 2 * HALF_ROW + 1) as watch:
            greeting = run.wait_message("greeting")
            run.wait_message("playing pill")
        errors = [m for m in run.messages() if m.get("kind") == "error"]
        assert not errors, errors
        came = greeting["at"] / 1000
        spans, seen = wallpaper_spans(watch.samples(), came, 2 * HALF_ROW + 1)
        assert seen, f"start {n}: the pill never covered the top centre after the greeting came"
        return [f"start {n}: the wallpaper from {left} to {right} px of the centre for {(last - first) * 1000:.0f} ms "
                f"({count} samples), {first - came:.2f} s after the greeting came"
                for first, last, count, (left, right) in spans]
    except AssertionError:
        print(run.output_text(), file=sys.stderr)
        raise
    finally:
        run.stop()


def test_the_pill_stays_drawn_while_the_greeting_hands_over_to_a_playing_track(binary):
    with harness.Desktop() as desktop:
        session = harness.Session("/usr/bin/taskset", desktop)
        media = os.path.join(session.root, "media")
        os.makedirs(media)
        test_monitors.write_tone(os.path.join(media, "tone.wav"), seconds=600)
        test_monitors.write_png(os.path.join(media, "cover.png"), (200, 30, 30))
        problems = []
        try:
            with test_monitors.Peers(session.root, desktop.display) as peers:
                peers.start(["mpv", "--no-config", "--ao=null", "--vo=null", "--really-quiet", "--loop-file=inf",
                             "--script=/usr/lib/mpv-mpris/mpris.so", "--force-media-title=Zarvel Tone",
                             os.path.join(media, "tone.wav")])
                harness.wait_until(lambda: '"Playing"' in peers.player_property("PlaybackStatus"), 60,
                                   "mpv playing")
                for n in range(1, STARTS + 1):
                    problems += watch_one_start(session, desktop, peers.env, os.path.abspath(binary), n)
        finally:
            session.cleanup()
        assert not problems, "frames without the pill at the top centre:\n" + "\n".join(problems)


if __name__ == "__main__":
    sys.exit(harness.main([test_the_pill_stays_drawn_while_the_greeting_hands_over_to_a_playing_track]))
