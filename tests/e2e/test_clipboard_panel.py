"""The clipboard history against another X client: texts that xclip puts on
the clipboard appear in the Clipboard tab of the front end as it ships, as
text even when they look like markup, and clicking the older entry puts it
back on the clipboard, where xclip reads it."""
import json
import os
import subprocess
import sys

import harness

FIRST = 'first copy <b onmouseover="x()">not bold</b>'
SECOND = "second copy ✓"

# Watches the panel's rows; once both texts are listed, clicks the first one and reports when its
# time tag says the copy went through.
SCRIPT = harness.SCRIPT_PRELUDE + r"""
const FIRST = %s, SECOND = %s;
afterLoad(() => {
  let last = '', clicked = null, copied = false;
  setInterval(() => {
    const rows = [...document.querySelectorAll('.panel-clip .clip-row')];
    const texts = rows.map((r) => r.querySelector('.clip-text')?.textContent ?? null);
    const key = JSON.stringify(texts);
    if (key !== last) {
      last = key;
      report('rows', { texts, elements: document.querySelectorAll('.panel-clip .clip-text *').length });
    }
    if (!clicked && texts.includes(SECOND)) {
      clicked = rows[texts.indexOf(FIRST)];
      if (clicked) {
        clicked.click();
        report('clicked');
      }
    }
    if (clicked && !copied && clicked.querySelector('.time-tag').textContent === 'Copied ✓') {
      copied = true;
      report('copied');
    }
  }, 100);
});
""" % (json.dumps(FIRST), json.dumps(SECOND))


def put_on_clipboard(env, text):
    """xclip owns the clipboard with `text` until another client takes it over."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(text.encode())
    owner.stdin.close()
    return owner


def clipboard_text(env):
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env, capture_output=True, timeout=10)
    return r.stdout.decode(errors="replace") if r.returncode == 0 else None


def rows_listed(run, *texts):
    for m in run.messages():
        if m.get("kind") == "rows" and all(t in m["texts"] for t in texts):
            return m
    return None


def test_text_from_xclip_is_listed_and_copied_back(binary):
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        owners = []
        try:
            run = session.start(SCRIPT)
            env = dict(os.environ, DISPLAY=desktop.display)
            try:
                run.wait_message("rows")
                owners.append(put_on_clipboard(env, FIRST))
                listed = harness.wait_until(lambda: rows_listed(run, FIRST), 60, "the first text in the panel")
                assert listed["elements"] == 0, listed
                owners.append(put_on_clipboard(env, SECOND))
                harness.wait_until(lambda: rows_listed(run, FIRST, SECOND), 60, "both texts in the panel")
                run.wait_message("copied", timeout=60)
                harness.wait_until(lambda: clipboard_text(env) == FIRST, 60, "the first text back on the clipboard")
            finally:
                run.stop()
        finally:
            for owner in owners:
                if owner.poll() is None:
                    owner.terminate()
                    owner.wait(timeout=10)
            session.cleanup()


if __name__ == "__main__":
    sys.exit(harness.main([test_text_from_xclip_is_listed_and_copied_back]))
