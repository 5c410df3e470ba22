"""Local storage written by the page is there again after a restart: same
origin, persistent website data."""
import os
import sys
import uuid

import harness

WRITE = harness.SCRIPT_PRELUDE + r"""
afterLoad(() => {
  const before = localStorage.getItem('zarvel.e2e');
  localStorage.setItem('zarvel.e2e', '%MARK%');
  report('written', { before });
});
"""

READ = harness.SCRIPT_PRELUDE + r"""
afterLoad(() => report('read', { value: localStorage.getItem('zarvel.e2e') }));
"""


def stored_on_disk(folder, mark):
    """True once the web view's storage process has committed the mark."""
    needles = (mark.encode(), mark.encode("utf-16-le"))
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                data = open(os.path.join(root, name), "rb").read()
            except OSError:
                continue
            if any(n in data for n in needles):
                return True
    return False


def test_local_storage_survives_a_restart(binary):
    mark = "mark-" + uuid.uuid4().hex
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        try:
            first = session.start(WRITE.replace("%MARK%", mark))
            try:
                assert first.wait_message("written")["before"] is None
                # Storage is committed by WebKit's network process a moment
                # after the write; wait for it rather than for a fixed time.
                harness.wait_until(lambda: stored_on_disk(session.dirs["data"], mark), 60, "the stored value")
            finally:
                first.stop()
            second = session.start(READ)
            try:
                value = second.wait_message("read")["value"]
            finally:
                second.stop()
        finally:
            session.cleanup()
    assert value == mark, value


if __name__ == "__main__":
    sys.exit(harness.main([test_local_storage_survives_a_restart]))
