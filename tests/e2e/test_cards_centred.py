"""Cards come in centred: the island grows and shrinks about the screen's
centre whatever nudge comes with a card. At window scale 1 and 2, in the day
look and the night look, each on a desktop of its own and side by side, a
notification sent over the session bus comes in on the resting pill, the
countdown's alarm (a sticky card) replaces it and a click dismisses it; then
the island is hidden and the alarm rings again, showing it, and is clicked
away too. A row of the screen through the pill, read every few milliseconds
throughout, must show every frame's span centred within the nudge's own
shake (the wiggle's 4 CSS px), and each card at its full width once it has
come in.

A nudge, or the move out of sight and back, that the compositor runs on a
pill centred by a percentage of its own width in its transform keeps the
width the pill had as the motion began, its left edge held while a card
grows it (115 px off the centre at scale 1)."""
import contextlib
import json
import os
import subprocess
import sys
import time

import harness
from row_watch import RowWatch
from test_bus_restart import SessionBus
from test_font_dpi_change import pill_spans, runs_of
from test_scale import TITLE
from xsettings import XSettings, window_scale

SCREEN = (1920, 1080)
# The wiggle's widest shake, in CSS px; its scale and the bump's grow the
# pill about its centre.
SHAKE = 4
# A span's ends may each fall a pixel either way at the edge's smoothing.
ROUNDING = 1.5
# The pill's own black, in either look, as a run this long (CSS px) on the
# row: the cards' text and icons are lighter, the wallpaper blue.
DARK = bytes(int(c <= 60) for c in range(256))
PILL_RUN = 8
NOTE = "Note 1"
ALARM = "Timer done ⏰"
# The cards' widths in CSS px, as their reactions give them.
WIDTHS = {NOTE: 420, ALARM: 400}

# Before the page's own start: the day look, or the night look from an hour
# before now to an hour after.
LOOK_SCRIPT = r"""
(() => {
  const key = 'zarvel.settings';
  const s = JSON.parse(localStorage.getItem(key) || '{}');
  const hm = (m) => [Math.floor(m / 60), m % 60].map((n) => String(n).padStart(2, '0')).join(':');
  const now = new Date().getHours() * 60 + new Date().getMinutes();
  Object.assign(s, NIGHT ? { nightMode: true, nightFrom: hm((now + 1380) % 1440), nightTo: hm((now + 60) % 1440) }
                         : { nightMode: false });
  localStorage.setItem(key, JSON.stringify(s));
})();
"""

# Reports each card ("card": its title, null once none is shown) once every
# motion in the island has ended, with the card it followed and the look;
# and whether the notification listener is up ("listener"). The
# notification on the screen has the countdown's alarm ring to replace it;
# the alarm's first dismissal has the island hidden ("hidden", once out of
# sight) and the alarm ring again, which shows it.
CARDS_SCRIPT = r"""
afterLoad(async () => {
  const timers = await import(new URL('js/services/timers.js', location.href).href);
  const { setHidden } = await import(new URL('js/island.js', location.href).href);
  const { bus, state } = await import(new URL('js/store.js', location.href).href);
  const listener = () => report('listener', { available: !!(state.notifStatus && state.notifStatus.available) });
  bus.on('notif-status', listener);
  listener();
  const island = document.getElementById('island');
  const card = () => island.classList.contains('mode-activity')
    ? (island.querySelector('.layer.activity .act-title') || {}).textContent || '' : null;
  const still = () => Promise.all(island.getAnimations({ subtree: true })
    .filter((a) => a.playState === 'running' && a.effect && a.effect.getComputedTiming().endTime !== Infinity)
    .map((a) => a.finished.catch(() => {})));
  const ring = () => {
    timers.cdSet(1000);
    timers.cdToggle();
  };
  let shown = null;
  let alarms = 0;
  const settle = async () => {
    const now = card();
    if (now === shown) return;
    const before = shown;
    shown = now;
    await still();
    if (card() !== now) return;
    report('card', { title: now, before, night: island.classList.contains('night') });
    if (now === NOTE && alarms === 0) {
      alarms += 1;
      ring();
    } else if (now === null && before === ALARM && alarms === 1) {
      alarms += 1;
      setHidden(true);
      await still();
      report('hidden');
      ring();
    }
  };
  new MutationObserver(settle).observe(island, { subtree: true, childList: true, characterData: true,
                                                 attributes: true, attributeFilter: ['class'] });
});
"""


def script(night):
    constants = "".join(f"const {name} = {json.dumps(value)};\n"
                        for name, value in (("NIGHT", night), ("NOTE", NOTE), ("ALARM", ALARM)))
    return constants + LOOK_SCRIPT + harness.ISLAND_MODES_SCRIPT + CARDS_SCRIPT


@contextlib.contextmanager
def program_at(binary, scale, night):
    """The program at rest, its start-up card gone, on a desktop of its own
    at window `scale` with a session bus and the mock notification service."""
    with harness.Desktop(*SCREEN) as desktop, XSettings(desktop, window_scale(scale)), SessionBus() as bus:
        bus.start()
        session = harness.Session(binary, desktop)
        run = session.start(script(night), extra_env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        try:
            run.wait_message("up")
            harness.wait_until(lambda: any(m["mode"] == "activity" for m in harness.island_modes(run)), 60,
                               "the start-up card")
            box = harness.wait_island_rest(run)
            harness.wait_until(lambda: any(m["available"] for m in reports(run, "listener")), 60,
                               "the notification listener")
            yield desktop, bus, run, box
        finally:
            run.stop()
            session.cleanup()


def reports(run, kind):
    return [m for m in run.messages() if m.get("kind") == kind]


class Cards:
    """The page's "card" reports, read in order from those not yet seen."""

    def __init__(self, run):
        self.run, self.seen = run, len(reports(run, "card"))

    def next(self, title, what):
        """The next report of card `title` (None: no card) come in and still."""
        def find():
            cards = reports(self.run, "card")
            for i in range(self.seen, len(cards)):
                if cards[i]["title"] == title:
                    self.seen = i + 1
                    return cards[i]
            return None

        return harness.wait_until(find, 60, lambda: f"{what}; the page's cards so far: "
                                                    f"{[m['title'] for m in reports(self.run, 'card')]}")


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=desktop.display), check=True)


def centre_offset(span, centre):
    return (span[0] + span[1] + 1) / 2 - centre


def pill_ends(row, width, scale):
    """The first and last pixel of the pill's black on a row read from the
    screen (four bytes a pixel), or None where the row crosses no run of it:
    the pill's own extent, whatever is drawn on it or beside it. Its ends are
    single pixels: a card's content blurred as it comes or goes leaves no
    run of black beside its icon. Nothing drawn on the wallpaper is that
    dark, the pill's shadow included."""
    dark = -1
    for offset in range(3):
        dark &= int.from_bytes(row[offset:4 * width:4].translate(DARK), "big")
    mask = dark.to_bytes(width, "big")
    if b"\x01" * (PILL_RUN * scale) not in mask:
        return None
    return mask.find(1), mask.rfind(1)


def frames_of(runs):
    """Each run of readings ((taken, row) each) as its count of frames: the
    rows that differ from the one read before."""
    return [sum(1 for i, (_, row) in enumerate(run) if i == 0 or row != run[i - 1][1]) for run in runs]


def cards_stay_centred(binary, scale, night):
    look = "night" if night else "day"
    what = f"scale {scale}, {look} look"
    with program_at(binary, scale, night) as (desktop, bus, run, box):
        centre = desktop.width / 2
        wy = harness.wait_until(lambda: (lambda g: g if g[0] == (desktop.width - g[2]) // 2 else None)(
            desktop.window_geometry(TITLE)), 30, f"{what}: the window centred")[1]
        y = wy + round((box["top"] + box["bottom"]) / 2 * scale)
        rest_width = (box["right"] - box["left"]) * scale
        xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
        cards = Cards(run)

        with RowWatch(desktop.display, 0, y, desktop.width, every=0.002) as watch:
            def whole(since, width):
                """The first reading from `since` of a span `width` screen px wide and centred."""
                return next((t for t, s in pill_spans(watch.samples(), desktop.width)
                             if t >= since and s and abs(s[1] + 1 - s[0] - width) <= 2
                             and abs(centre_offset(s, centre)) <= ROUNDING), None)

            def dismiss(alarm, why):
                """The alarm whole on the screen, then clicked away; the page's
                report of it gone."""
                harness.wait_until(lambda: whole(alarm["at"] / 1000, WIDTHS[ALARM] * scale), 30,
                                   f"{what}: the alarm {why} whole on the screen")
                xdotool(desktop, "mousemove", centre, wy + round(20 * scale), "click", "1",
                        "mousemove", desktop.width - 5, desktop.height - 5)
                return cards.next(None, f"{what}: the alarm {why} dismissed")

            harness.wait_until(watch.samples, 30, f"{what}: the row read")
            started = time.time()
            bus.notify(NOTE)
            note = cards.next(NOTE, f"{what}: the notification's card")
            alarm = cards.next(ALARM, f"{what}: the alarm's card")
            assert alarm["before"] == NOTE, f"{what}: the alarm came after {alarm['before']!r}, not the notification"
            dismiss(alarm, "after the notification")
            again = cards.next(ALARM, f"{what}: the alarm's card on the hidden island")
            assert any(m["at"] < again["at"] for m in reports(run, "hidden")), f"{what}: the island never hidden"
            gone = dismiss(again, "on the hidden island")
            harness.wait_until(lambda: whole(gone["at"] / 1000, rest_width) and watch.still_for(0.3), 30,
                               f"{what}: the resting pill back on the screen")
            readings = [(t, row) for t, row in watch.samples() if t >= started]
            spans = pill_spans(readings, desktop.width)

        assert note["night"] == alarm["night"] == again["night"] == night, \
            f"{what}: the island's night look is {note['night']}, {alarm['night']}, {again['night']}"
        limit = SHAKE * scale + ROUNDING
        drawn = [(t, s) for t, s in spans if s]
        # A reading off the centre is the pill off only where the pill's
        # black is off too. On a busy machine WebKit's compositor draws a
        # card's layer ahead of the pill under it now and then, a card's icon
        # a frame or more beside a pill still centred; and as a card goes,
        # its blurred content covers the black at the pill's edges while
        # what is drawn stays centred. A reading with something drawn and no
        # black at all is a card drawn over no pill, which the starved
        # compositor also shows now and then for a single frame near the end
        # of a card's coming in (one run in twenty at two busy copies of this
        # test a core); each is counted, and two or more in a row fail as
        # the pill gone.
        ends = {}
        beside, off, bare, runs = [], [], [], []
        previous = None
        for (t, row), (_, span) in zip(readings, spans):
            if span and abs(centre_offset(span, centre)) > limit:
                if row not in ends:
                    ends[row] = pill_ends(row, desktop.width, scale)
                pill = ends[row]
                if pill and abs(centre_offset(pill, centre)) > limit:
                    off.append((round(t - started, 3), span, pill, centre_offset(span, centre)))
                elif pill:
                    beside.append(pill)
                else:
                    bare.append((round(t - started, 3), span))
                    if runs and runs[-1][-1][0] == previous:
                        runs[-1].append((t, row))
                    else:
                        runs.append([(t, row)])
            previous = t
        frames = frames_of(runs)
        offsets = [centre_offset(s, centre) for _, s in drawn]
        figures = (f"centre offsets {min(offsets):+.1f}..{max(offsets):+.1f} px over {len(drawn)} readings "
                   f"({len(spans) - len(drawn)} with nothing drawn, {len(beside)} off beside a centred pill, "
                   f"{len(frames)} lone frames of a card without the pill)")
        history = runs_of(spans, started)[:40]
        assert not off, (f"{what}: {len(off)} readings of the pill off the screen's centre by more than {limit} px "
                         f"(what is drawn, its black), "
                         f"{figures}; first: {off[:3]}; the row's spans: {history}")
        assert all(n < 2 for n in frames), (f"{what}: a card drawn without the pill for {max(frames)} frames "
                                            f"in a row, {figures}; first: {bare[:3]}; the row's spans: {history}")
        for card in (note, alarm, again):
            shown = [(t, s) for t, s in spans if t >= card["at"] / 1000]
            assert any(s and abs(s[1] + 1 - s[0] - WIDTHS[card["title"]] * scale) <= 2 for _, s in shown), \
                f"{what}: {card['title']!r} never shown at its full width: {runs_of(shown, card['at'] / 1000)[:20]}"
        return f"{what}: {figures}"


CASES = {f"scale {scale}, {'night' if night else 'day'}": (scale, night) for scale in (1, 2) for night in (False, True)}


def test_cards_come_and_go_centred(binary):
    """The cases side by side, each on its own desktop; every failure named."""
    results = harness.side_by_side({name: lambda case=case: cards_stay_centred(binary, *case)
                                    for name, case in CASES.items()})
    for line in results.values():
        print(line)


if __name__ == "__main__":
    sys.exit(harness.main([test_cards_come_and_go_centred]))
