"""The page's font stacks as the program serves them, cut to the families
this machine can draw, must draw every text exactly as the stylesheet's own
stacks do: same font, so the same width for the same text in every size and
weight the island uses."""
import json
import os
import re

import harness

BASE_CSS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend", "css", "base.css")

SCRIPT = harness.SCRIPT_PRELUDE + r"""
afterLoad(() => {
  const root = getComputedStyle(document.documentElement);
  const served = { '--font': root.getPropertyValue('--font').trim(), '--font-text': root.getPropertyValue('--font-text').trim() };
  const text = 'Good evening · 12:45 PM — Ämbient 42% ⏵ 日本';
  const width = (family, weight, size) => {
    const span = document.createElement('span');
    span.style.cssText = `position:absolute;white-space:pre;font-family:${family};font-weight:${weight};font-size:${size}px`;
    span.textContent = text;
    document.body.appendChild(span);
    const w = span.getBoundingClientRect().width;
    span.remove();
    return w;
  };
  const differences = [];
  for (const [name, own] of Object.entries(OWN)) {
    for (const weight of [400, 500, 600, 700]) {
      for (const size of [11, 13, 15, 22]) {
        const a = width(own, weight, size), b = width(served[name], weight, size);
        if (a !== b) differences.push({ name, weight, size, own: a, served: b });
      }
    }
  }
  report('fonts', { served, differences });
});
"""


def own_stacks():
    css = open(BASE_CSS, encoding="utf-8").read()
    return {name: re.search(r"(?m)^\s*" + re.escape(name) + r":\s*([^;]+);", css).group(1).strip()
            for name in ("--font", "--font-text")}


def test_served_stacks_draw_the_stylesheets_fonts(binary):
    own = own_stacks()
    with harness.Desktop() as desktop:
        session = harness.Session(binary, desktop)
        try:
            run = session.start(SCRIPT.replace("OWN", json.dumps(own)))
            try:
                result = run.wait_message("fonts")
            finally:
                run.stop()
        finally:
            session.cleanup()
    served = result["served"]
    # This machine lacks the stacks' first families (SF Pro, Segoe UI):
    # they must have been left out, or the cut is not running at all.
    for name in own:
        assert len(served[name]) < len(own[name]), (name, served[name])
        assert "SF Pro" not in served[name], served[name]
    assert not result["differences"], result["differences"]


if __name__ == "__main__":
    raise SystemExit(harness.main([test_served_stacks_draw_the_stylesheets_fonts]))
