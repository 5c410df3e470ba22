"""The window under a compositing manager: an overlay's window properties;
what the page paints shows, the desktop shows through everywhere else; and a second instance leaves at once
with exit code 0 and writes nothing to the log; a start without a display exits non-zero."""
import os
import sys
import time
import types

import harness

PAINT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  // Only our square: the front end's own content must not decide the test.
  const style = document.createElement('style');
  style.textContent = 'html, body { background: transparent !important; }'
    + ' body > *:not(#e2e-square) { display: none !important; }';
  document.head.appendChild(style);
  const square = document.createElement('div');
  square.id = 'e2e-square';
  square.style.cssText = 'position:fixed;left:0;top:0;width:100px;height:60px;background:rgb(255,0,0);z-index:2147483647';
  document.body.appendChild(square);
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  report('painted');
});
"""


def close(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def test_unpainted_areas_show_the_desktop(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(PAINT)
        try:
            run.wait_message("painted")
            x, y, w, h = desktop.window_geometry("zarvel notch")
            assert (w, h) == (720, 440), (w, h)
            # An overlay: above everything, out of the taskbar, no frame, a
            # fixed size, no focus taken when it appeared, and an icon.
            wid = desktop.window_id("zarvel notch")
            props = desktop.window_properties(wid, "_NET_WM_STATE", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS",
                                              "_NET_WM_USER_TIME")
            # Only the icon's size: its first two numbers.
            props += desktop.window_properties(wid, "_NET_WM_ICON", length=8).split(":")[0]
            for expected in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                             "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0", "minimum size: 720 by 440",
                             "maximum size: 720 by 440", "_NET_WM_USER_TIME(CARDINAL) = 0",
                             "Icon (128 x 128)"):
                assert expected in props, f"{expected!r} not in\n{props}"
            inside, outside = (x + 50, y + 30), (x + w - 40, y + h - 40)

            def settled():
                shot = desktop.screenshot()
                a, b = desktop.pixel(shot, *inside), desktop.pixel(shot, *outside)
                return (a, b) if close(a, (255, 0, 0)) and close(b, harness.WALLPAPER) else None

            try:
                harness.wait_until(settled, 60, "the painted square over the visible desktop", interval=0.25)
            except AssertionError:
                shot = desktop.screenshot()
                raise AssertionError(f"square {desktop.pixel(shot, *inside)}, elsewhere "
                                     f"{desktop.pixel(shot, *outside)}, wallpaper {harness.WALLPAPER}")
        finally:
            run.stop()
            session.cleanup()


def test_second_instance_leaves_at_once(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        first = session.start(harness.SCRIPT_PRELUDE + "afterLoad(() => report('up'));")
        try:
            first.wait_message("up")
            # Its own temporary folder, so its log (if any) is told apart from
            # the first instance's; the lock is shared through the runtime folder.
            second_tmp = os.path.join(session.root, "second-tmp")
            os.mkdir(second_tmp)
            second = session.start(extra_env={"TMPDIR": second_tmp})
            started = time.monotonic()
            code = second.proc.wait(timeout=20)
            took = time.monotonic() - started
            assert code == 0, code
            assert took < 5, f"the second instance took {took:.1f} s"
            assert first.proc.poll() is None, "the first instance ended"
            assert os.listdir(second_tmp) == [], os.listdir(second_tmp)
        finally:
            first.stop()
            session.cleanup()


def test_a_start_without_a_display_fails(binary):
    # No desktop at all: the program can only fail, and must say so in its
    # exit status as well as in its log.
    session = harness.Session(binary, types.SimpleNamespace(display=""))
    try:
        run = session.start()
        code = run.proc.wait(timeout=60)
        assert code != 0, "a start that failed exited 0"
        assert "startup failed: failed to open the display" in session.log_text(), session.log_text()
    finally:
        session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_unpainted_areas_show_the_desktop, test_second_instance_leaves_at_once,
                           test_a_start_without_a_display_fails]))
