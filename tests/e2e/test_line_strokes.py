"""The panel's line icons at the desktop's scale. A desktop that scales by its
font resolution has the web view zoom the page (Xft/DPI 192: zoom 2); one
that scales by its window scale has the device draw it larger (GDK's
Gdk/WindowScalingFactor 2). On the same screen both must draw the icons
alike, and an icon's stroke must grow with the zoom, not faster: WebKit
zooms a stroke width given on an outermost svg element as a CSS length and
the viewBox scales it again, which drew every line icon zoom times too
thick at a font DPI (the tab row's music note filled, the grid four blobs).

The cases run side by side, each on a screen of its own (1920x1080, or
2560x1440 where the window needs it): the panel is opened by hovering the
pill, and the tab row (an icon per panel, nothing else) read off the
screen. Each then shows the System tab and reads its sparkline's backing
store against its CSS box: a canvas drawn at the device's pixels, at start
and after a change of scale.

With ZARVEL_E2E_SHOTS set to a folder, each case's screen with the panel
open is saved there."""
import concurrent.futures
import os
import sys
import time

import harness
from test_scale import xdotool
from xsettings import XSettings, font_dpi, window_scale

SCREEN = (1920, 1080)
# Where a 720x440 page at zoom 2.5 fits.
LARGE_SCREEN = (2560, 1440)

# Reports the tab row's box, one icon's and the System tab's, in CSS px, each
# time the panel has opened: the icon is the to-do tab's checklist, straight
# lines only. And the System tab's sparkline as drawn, its backing store's
# pixels and its CSS box: when the tab is shown (which pins the island, so
# that the panel stays open through a change whatever lies under the pointer
# then) and in the frame after each change of scale has landed, so after the
# page's own handlers of it.
TABS_SCRIPT = harness.ISLAND_MODES_SCRIPT + harness.WHEN_PANEL_OPENS + r"""
afterLoad(async () => {
  const { togglePin } = await import(new URL('js/island.js', location.href).href);
  const island = document.getElementById('island');
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  let changes = 0;
  const sparkline = () => {
    const canvas = island.querySelector('canvas.spark');
    report('sparkline', { changes, backing: [canvas.width, canvas.height],
                          box: [canvas.clientWidth, canvas.clientHeight] });
  };
  window.addEventListener('zarvel-zoom', () => {
    changes += 1;
    requestAnimationFrame(sparkline);
  });
  let systemShown = false;
  new MutationObserver(() => {
    const shown = !!island.querySelector('.tab.on[data-key="system"]');
    if (shown && !systemShown) {
      sparkline();
      togglePin(true);
    }
    systemShown = shown;
  }).observe(island, { subtree: true, attributes: true, attributeFilter: ['class'] });
  whenPanelOpens(() => {
    const tab = (key) => island.querySelector(`.tab[data-key="${key}"]`);
    const icon = tab('todo') && tab('todo').querySelector('svg');
    report('tabs', { row: box(island.querySelector('.exp-head .tabs')), icon: icon && box(icon),
                     system: tab('system') && box(tab('system')) });
  });
});
"""

# A pixel this bright (the dimmest channel, of 255) counts as a light one:
# an icon's line, not the row's dark ground (about 20) or the current tab's
# lighter one (about 50).
LIGHT = 100
# For each of red, green and blue: 1 for a value above LIGHT.
LIGHT_TABLE = bytes(int(c > LIGHT) for c in range(256))

# (what, the settings daemon's settings, physical px per CSS px, and what is
# announced after with its px per CSS px)
CASES = [
    ("96 dpi", font_dpi(96), 1.0, (font_dpi(120), 1.25)),
    ("120 dpi", font_dpi(120), 1.25, None),
    ("144 dpi", font_dpi(144), 1.5, None),
    ("192 dpi", font_dpi(192), 2.0, None),
    ("240 dpi", font_dpi(240), 2.5, None),
    ("window scale 2", window_scale(2), 2.0, (window_scale(1), 1.0)),
]


def crop(shot, area):
    """The rgb bytes of area (left, top, right, bottom), row by row."""
    width, _, pixels = shot
    left, top, right, bottom = area
    return b"".join(pixels[(y * width + left) * 3:(y * width + right) * 3] for y in range(top, bottom))


def on_screen(window, box, scale):
    """A box of the page's CSS px as screen px, whole pixels outward."""
    wx, wy = window[0], window[1]
    return (wx + int(box["left"] * scale), wy + int(box["top"] * scale),
            wx + -int(-box["right"] * scale), wy + -int(-box["bottom"] * scale))


def light_pixels(rgb):
    """How many pixels of `rgb` are light in every channel; worked out a
    channel at a time in C."""
    mask = -1
    for offset in range(3):
        mask &= int.from_bytes(rgb[offset::3].translate(LIGHT_TABLE), "big")
    return mask.bit_count()


def ink(rgb, width):
    """How much lighter than its ground a picture `width` px wide is, summed:
    in each channel, the ground the median of its edge, each pixel counting
    by how much it passes that, and the channels' mean. For lines of one
    colour on one ground, lighter in every channel, the sum is their area
    times a constant, whatever their place on the pixel grid."""
    total = 0
    for offset in range(3):
        channel = rgb[offset::3]
        edge = sorted(channel[:width] + channel[-width:] + channel[::width] + channel[width - 1::width])
        ground = edge[len(edge) // 2]
        total += sum(channel.translate(bytes(max(0, c - ground) for c in range(256))))
    return total / 3


def sparklines(run):
    return [m for m in run.messages() if m.get("kind") == "sparkline"]


def sparkline_after(run, changes):
    """The page's last report of its sparkline once more than `changes`
    changes of scale have landed, or None."""
    reports = [m for m in sparklines(run) if m["changes"] > changes]
    return reports[-1] if reports else None


def drawn_at(spark, scale):
    """Whether the sparkline's backing store holds its CSS box at `scale`
    device px per CSS px, to the px."""
    return spark is not None and all(box > 0 and abs(backing - box * scale) <= 1
                                     for backing, box in zip(spark["backing"], spark["box"]))


def described(spark):
    return spark and "{}x{} px for a box of {}x{} CSS px".format(*spark["backing"], *spark["box"])


def centre(area):
    left, top, right, bottom = area
    return (left + right) // 2, (top + bottom) // 2


def open_panel(binary, what, settings, scale, then=None):
    """Starts the program on a screen of its own, opens the panel and reads
    the tab row: {"light": light pixels in it, "stroke": the checklist
    icon's ink over the scale (its lines' width times a constant), "area":
    the row on the screen, "sparkline": the System tab's sparkline as the
    page reported it}. `then`: (settings, scale) announced after, and the
    sparkline read again ("sparkline after")."""
    screen = LARGE_SCREEN if 720 * scale > SCREEN[0] or 440 * scale > SCREEN[1] else SCREEN
    with harness.Desktop(*screen) as desktop, XSettings(desktop, settings) as daemon:
        session = harness.Session(binary, desktop)
        run = session.start(TABS_SCRIPT)
        try:
            run.wait_message("up")
            harness.wait_until(lambda: any(m["mode"] == "activity" for m in harness.island_modes(run)), 60,
                               f"{what}: the start-up card")
            window = desktop.window_geometry("zarvel notch")
            assert window[2] == round(720 * scale), f"{what}: the window is {window[2]} px wide, not {720 * scale}"
            pill = harness.wait_island_rest(run)
            seen = len(harness.island_modes(run))
            opened = len([m for m in run.messages() if m.get("kind") == "tabs"])
            xdotool(desktop, "mousemove", window[0] + round((pill["left"] + pill["right"]) / 2 * scale),
                    window[1] + round((pill["top"] + pill["bottom"]) / 2 * scale))
            harness.wait_island_mode(run, "expanded", seen)
            tabs = harness.wait_until(
                lambda: ([m for m in run.messages() if m.get("kind") == "tabs"][opened:] or [None])[0], 30,
                f"{what}: the tab row's report")
            assert tabs["icon"] and tabs["system"], f"{what}: no to-do or System tab in the row"
            row_area, icon_area = on_screen(window, tabs["row"], scale), on_screen(window, tabs["icon"], scale)
            previous = [None]

            def settled():
                shot = desktop.screenshot()
                now = (crop(shot, row_area), crop(shot, icon_area))
                ok = now == previous[0]
                previous[0] = now
                return now if ok else None

            row, icon = harness.wait_until(settled, 60, f"{what}: the tab row to settle", interval=0.3)
            folder = os.environ.get("ZARVEL_E2E_SHOTS")
            if folder:
                os.makedirs(folder, exist_ok=True)
                desktop.save_screenshot(os.path.join(folder, "line-strokes-" + what.replace(" ", "-") + ".png"))
            reported = len(sparklines(run))
            xdotool(desktop, "mousemove", *centre(on_screen(window, tabs["system"], scale)), "click", 1)
            spark = harness.wait_until(lambda: sparklines(run)[reported:][:1], 30,
                                       f"{what}: the System tab's sparkline")[0]
            after = None
            if then:
                # Read once the change has landed and the sparkline is
                # drawn at the new scale, or as it stands after 30 s; the
                # test checks it.
                daemon.announce(then[0])
                deadline = time.monotonic() + 30
                while not drawn_at(sparkline_after(run, spark["changes"]), then[1]) and time.monotonic() < deadline:
                    time.sleep(0.05)
                after = sparkline_after(run, spark["changes"])
            return {"light": light_pixels(row), "stroke": ink(icon, icon_area[2] - icon_area[0]) / scale,
                    "area": row_area, "sparkline": spark, "sparkline after": after}
        finally:
            run.stop()
            session.cleanup()


def test_line_icons_are_drawn_as_at_the_device_scale(binary):
    with concurrent.futures.ThreadPoolExecutor(len(CASES)) as pool:
        futures = {what: pool.submit(open_panel, binary, what, settings, scale, then)
                   for what, settings, scale, then in CASES}
        seen = {what: future.result() for what, future in futures.items()}
    summary = {what: (s["light"], round(s["stroke"])) for what, s in seen.items()}

    # Xft/DPI 192 draws the tab row as window scale 2 does, on the same
    # screen: as many light pixels, within 15 %.
    zoomed, scaled = seen["192 dpi"], seen["window scale 2"]
    assert all(abs(a - b) <= 1 for a, b in zip(zoomed["area"], scaled["area"])), \
        f"the tab row lies at {zoomed['area']} at 192 dpi and at {scaled['area']} at window scale 2"
    assert abs(zoomed["light"] - scaled["light"]) <= 0.15 * scaled["light"], \
        (f"the tab row has {zoomed['light']} light pixels at 192 dpi and {scaled['light']} at window scale 2 "
         f"(light pixels, the checklist's stroke: {summary})")

    # The checklist's stroke grows with the zoom: 1.25, 1.5, 2 and 2.5 times
    # its width at 96 dpi, within 15 %, and twice as wide at window scale 2.
    base = seen["96 dpi"]["stroke"]
    for what, _, scale, _ in CASES[1:]:
        grown = seen[what]["stroke"] / base
        assert abs(grown - scale) <= 0.15 * scale, \
            (f"{what}: the checklist icon's stroke is {grown:.2f} times its width at 96 dpi, not {scale} "
             f"(light pixels, the checklist's stroke: {summary})")

    # The canvases are drawn at the device's pixels: the window scale times
    # the zoom, at start and after a change.
    for what, _, scale, then in CASES:
        spark = seen[what]["sparkline"]
        assert drawn_at(spark, scale), \
            f"{what}: the sparkline's backing store is {described(spark)}, not {scale} px per CSS px"
        if then:
            spark = seen[what]["sparkline after"]
            assert drawn_at(spark, then[1]), \
                (f"{what}, then {then[0]}: the sparkline's backing store is {described(spark)}, "
                 f"not {then[1]} px per CSS px")
    print(f"light pixels in the tab row, the checklist's stroke: {summary}")


if __name__ == "__main__":
    sys.exit(harness.main([test_line_icons_are_drawn_as_at_the_device_scale]))
