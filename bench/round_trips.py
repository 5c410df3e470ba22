"""The page-side timing of sequential round trips, shared by the benches
that time them (bench/startup, bench/bare_view): a JS function to paste into
a page script.

The page's clock ticks in whole milliseconds, finer than most calls. Calls
are grouped by the tick they finish in; a group of k calls that took the
d ms since the previous group counts d/k for each of them."""

PER_CALL_TIMES_JS = r"""
const perCallTimes = (first, ends) => {
  const times = [];
  let previous = first;
  for (let i = 0; i < ends.length;) {
    let j = i;
    while (j < ends.length && ends[j] === ends[i]) j++;
    const each = Math.max(ends[i] - previous, 0) / (j - i);
    for (let k = i; k < j; k++) times.push(each);
    previous = ends[i];
    i = j;
  }
  return times.sort((a, b) => a - b);
};
"""
