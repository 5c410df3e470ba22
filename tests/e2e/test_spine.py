"""The real program under Xvfb: setup puts the window at the top centre of
its monitor, and `app_ready` replays the cached "env" event to a page that
has been reloaded."""
import os
import sys

import harness

# First load: note the "env" the replay brings, then reload the page. Second
# load: the same again, then report both.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(async () => {
  const api = window.__ZARVEL__;
  const seen = [];
  await api.event.listen('env', (e) => seen.push(e.payload));
  await api.core.invoke('app_ready', {});
  const deadline = Date.now() + 60000;
  while (seen.length < 1 && Date.now() < deadline) await new Promise((ok) => setTimeout(ok, 20));
  const loads = JSON.parse(sessionStorage.getItem('zarvel.test.loads') || '[]');
  loads.push(seen);
  sessionStorage.setItem('zarvel.test.loads', JSON.stringify(loads));
  if (loads.length < 2) {
    location.reload();
  } else {
    report('done', { loads });
  }
});
"""


def test_window_at_top_centre_and_env_replayed_after_reload(binary):
    with harness.Desktop(width=1280, height=800) as desktop:
        session = harness.Session(binary, desktop)
        run = session.start(SCRIPT)
        try:
            r = run.wait_message("done")
            x, y, width, _ = desktop.window_geometry("zarvel notch")
        finally:
            run.stop()
            session.cleanup()
    assert (x, y) == ((1280 - width) // 2, 0), (x, y, width)
    admin = os.geteuid() == 0
    # The front end may ask for its own replay as well: every delivery counts.
    loads = r["loads"]
    assert len(loads) == 2 and all(load and all(p == {"admin": admin} for p in load) for load in loads), loads


if __name__ == "__main__":
    sys.exit(harness.main([test_window_at_top_centre_and_env_replayed_after_reload]))
