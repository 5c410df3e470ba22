"""A change of scale that meets something else on the way: the page loaded
anew while the window waits behind its picture, a window that the window manager has unmapped (openbox
showing the desktop), and a tab's tooltip showing. The first ends once the
new page has drawn at the new size, not at the change's time limit; the
second puts no picture of the hidden island on the desktop, and the island
comes back at its new size, centred; the third takes the tooltip down, as
it named what lay under the pointer at the old scale."""
import os
import subprocess
import sys

import harness
from row_watch import RowWatch
from test_font_dpi_change import pill_spans
from test_scale import TITLE, Island, start, xdotool
from test_stacking import Program as StackingProgram, show_tab_tooltip
from xsettings import XSettings, font_dpi

# The page loads itself again as soon as a change of scale marks it, once
# (window.name outlives the reload), while the window waits behind its
# picture; each document reports the "zarvel-zoom" event that ends a change,
# whether it was itself marked as drawn during a change at any time, and
# whether it was loaded as the reloaded one. The old document drops its mark
# (the class that draws it) before it can draw a frame with it: it draws
# frames until the reload commits, and a marked one would end the change
# before the new document is drawn, which then never hears it. So only the
# host's marking of a document loaded during the change can end it before
# its time limit.
SCRIPT = harness.ISLAND_MODES_SCRIPT + r"""
(() => {
  const root = document.documentElement;
  const reloaded = window.name === 'reloaded';
  let marked = false;
  const look = () => {
    if (!root.classList.contains('zarvel-zoom-mark')) return;
    if (reloaded) {
      marked = true;
      return;
    }
    root.classList.remove('zarvel-zoom-mark');
    if (window.name !== 'reloaded') {
      window.name = 'reloaded';
      location.reload();
    }
  };
  look();
  new MutationObserver(look).observe(root, { attributes: true, attributeFilter: ['class'] });
  window.addEventListener('zarvel-zoom', () => report('zoom-landed', { marked, reloaded }));
})();
"""

CUT_SHORT = "the page drew nothing at the desktop's new scale"


def opacity(desktop, wid):
    """The compositor's opacity property of the window: None where it has none
    (fully shown)."""
    text = desktop.window_properties(wid, "_NET_WM_WINDOW_OPACITY")
    return None if "not found" in text else int(text.split("=")[1])


def xwininfo(desktop, wid):
    """The window's map state and (x, y, width, height), mapped or not."""
    text = subprocess.run(["xwininfo", "-id", wid], env=dict(os.environ, DISPLAY=desktop.display),
                          capture_output=True, text=True, check=True).stdout
    info = {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in text.splitlines()) if v}
    return info["Map State"], tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                            "Width", "Height"))


def test_a_change_that_meets_a_reload_ends_with_the_new_page(binary):
    with harness.Desktop() as desktop, XSettings(desktop, font_dpi(96)) as settings:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT)
        try:
            run.wait_message("up")
            harness.wait_island_rest(run)
            island = Island(desktop, run)
            wid = desktop.window_id(TITLE)
            xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
            settings.announce(font_dpi(144))
            landed = harness.wait_until(
                lambda: next((m for m in run.messages() if m.get("kind") == "zoom-landed" and m["reloaded"]), None),
                60, "the change to land on the page loaded anew")
            assert landed["marked"], "the page loaded anew during the change was not marked as drawn during it"
            harness.wait_until(lambda: opacity(desktop, wid) is None, 30, "the window shown again")
            assert CUT_SHORT not in session.log_text(), "the change waited for its time limit"
            up = [m for m in run.messages() if m.get("kind") == "up"][-1]
            print(f"the change landed {(landed['at'] - up['at']) / 1000:.2f} s after the new page's load")
            island.wait_centred("144 dpi after a reload", (1080, 660))
            island.check_pill("144 dpi after a reload", 1.5, None)
        finally:
            run.stop()
            session.cleanup()


def test_a_change_while_the_window_manager_hides_the_island(binary):
    with harness.Desktop(window_manager=True) as desktop, XSettings(desktop, font_dpi(96)) as settings:
        session = harness.Session(binary, desktop)
        run = start(desktop, session)
        try:
            island = Island(desktop, run)
            wid = desktop.window_id(TITLE)
            xdotool(desktop, "mousemove", desktop.width - 5, desktop.height - 5)
            wmctrl = ["wmctrl", "-k"]
            env = dict(os.environ, DISPLAY=desktop.display)
            subprocess.run(wmctrl + ["on"], env=env, check=True)
            harness.wait_until(lambda: xwininfo(desktop, wid)[0] != "IsViewable", 30, "the island unmapped")
            size = (1080, 660)
            with RowWatch(desktop.display, 0, 24, desktop.width, every=0.002) as watch:
                settings.announce(font_dpi(144))
                harness.wait_until(lambda: xwininfo(desktop, wid)[1][2:] == size, 30,
                                   lambda: f"the hidden window at {size} (it is {xwininfo(desktop, wid)})")
                # Watched on until the screen has settled, for a picture that would come late.
                harness.wait_until(lambda: watch.still_for(0.5), 30, "the row still")
            drawn = [span for _, span in pill_spans(watch.samples(), desktop.width) if span]
            assert not drawn, f"something was drawn over the desktop while the island was hidden: {drawn[:3]}"
            subprocess.run(wmctrl + ["off"], env=env, check=True)
            island.wait_centred("144 dpi announced while hidden", size)
            island.check_pill("144 dpi announced while hidden", 1.5, None)
        finally:
            run.stop()
            session.cleanup()


def test_a_tooltip_showing_when_a_change_lands_is_taken_down(binary):
    with harness.Desktop() as desktop, XSettings(desktop, font_dpi(96)) as settings, \
            StackingProgram(binary, desktop) as p:
        tooltip = show_tab_tooltip(p)
        p.shot("tooltip-before-the-change")
        settings.announce(font_dpi(144))
        harness.wait_until(lambda: desktop.window_geometry(TITLE)[2:] == (1080, 660)
                           and opacity(desktop, p.wid) is None, 30, "the change landed")
        p.shot("tooltip-after-the-change")
        assert not p.stacking.viewable(tooltip), "the tooltip of the old scale still shows"


if __name__ == "__main__":
    sys.exit(harness.main([test_a_change_that_meets_a_reload_ends_with_the_new_page,
                           test_a_change_while_the_window_manager_hides_the_island,
                           test_a_tooltip_showing_when_a_change_lands_is_taken_down], at_once=True))
