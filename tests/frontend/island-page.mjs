// Opens the program's page without its start-up module for the island, idle and activity tests, with
// the fake clock paused at 10:00 local time on 2026-03-04.
//
// The clock is installed flowing a little earlier and then paused forward:
// pausing at the very time it was installed at fails on a busy machine, where
// the page's clock has already moved past it ("cannot fast-forward to the past").

export const T0 = new Date(2026, 2, 4, 10, 0, 0).getTime();

export async function openIsland(fx, opts = {}) {
  const at = opts.at ?? T0;
  const env = await fx.open({ path: "/__page-without-main.html", ...opts, clock: { time: at - 5 * 60_000, paused: false } });
  await env.page.clock.pauseAt(at);
  return env;
}
