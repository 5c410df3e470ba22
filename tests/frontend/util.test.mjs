// The DOM-free helpers of util, in node.
process.env.TZ = "UTC";

import { test, describe, mock } from "node:test";
import assert from "node:assert/strict";
import * as util from "../../frontend/js/util.js";
import { settings } from "../../frontend/js/store.js";

const { fmtMs, fmtCountdown, fmtBytes, fmtSpeed, hashColor, springEasing, friendlyApp, friendlyApps } = util;

describe("formatters", () => {
  test("elapsed and remaining times", () => {
    const cases = [
      // ms, fmtMs, fmtCountdown
      [0, "0:00", "00:00"],
      [59_999, "0:59", "01:00"],
      [59_001, "0:59", "01:00"],
      [61_000, "1:01", "01:01"],
      [3_599_000, "59:59", "59:59"],
      [3_600_000, "1:00:00", "1:00:00"],
      [3_661_500, "1:01:01", "1:01:02"],
      [36_000_000, "10:00:00", "10:00:00"],
      [-5_000, "0:00", "00:00"],
      [NaN, "0:00", "00:00"],
    ];
    for (const [ms, elapsed, remaining] of cases) {
      assert.equal(fmtMs(ms), elapsed, `fmtMs(${ms})`);
      assert.equal(fmtCountdown(ms), remaining, `fmtCountdown(${ms})`);
    }
  });

  test("sizes", () => {
    const cases = [
      [0, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [1536, "1.5 KB"], [102_400, "100 KB"],
      [1024 ** 2 * 5.25, "5.3 MB"], [1024 ** 3 * 150, "150 GB"], [2 ** 51, "2048 TB"],
      [null, "–"], [undefined, "–"], [NaN, "–"], ["2048", "2.0 KB"],
    ];
    for (const [b, text] of cases) assert.equal(fmtBytes(b), text, `fmtBytes(${b})`);
    assert.equal(fmtSpeed(1024), "1.0 KB/s");
    assert.equal(fmtSpeed(null), "–/s");
  });

  test("time follows the 24-hour setting, date is en-US", () => {
    const d = new Date(2026, 2, 3, 9, 5);
    const was = settings.clock24;
    try {
      settings.clock24 = true;
      assert.equal(util.fmtTime(d), "09:05");
      assert.equal(util.fmtTime(d.getTime()), "09:05");
      settings.clock24 = false;
      assert.match(util.fmtTime(d), /^9:05\sAM$/);
      assert.match(util.fmtTime(new Date(2026, 2, 3, 21, 40)), /^9:40\sPM$/);
    } finally {
      settings.clock24 = was;
    }
    assert.equal(util.fmtDate(d), "Tue, Mar 3");
    assert.equal(util.fmtDate(d, { month: "long", year: "numeric" }), "March 2026");
  });

  test("a minute's local fields are the clock's, across daylight-saving changes and in zones off the hour", () => {
    // Instants (UTC) where these zones change their offset: 2:00 to 3:00, 2:00 to 2:30, 3:00 to 2:00.
    const zones = [
      ["America/New_York", Date.UTC(2026, 2, 8, 7)],
      ["Australia/Lord_Howe", Date.UTC(2026, 3, 4, 15)],
      ["Europe/Berlin", Date.UTC(2026, 9, 25, 1)],
      ["Asia/Kathmandu", Date.UTC(2026, 5, 1, 18, 15)],
    ];
    try {
      for (const [zone, change] of zones) {
        process.env.TZ = zone;
        for (const dt of [-60_001, -1, 0, 1, 59_999, 60_000, 3_600_000]) {
          const t = change + dt;
          const d = new Date(t);
          const { year, month, date, hours, minutes } = util.localMinute(t);
          assert.deepEqual(
            [year, month, date, hours, minutes],
            [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes()],
            `${zone} ${d.toISOString()}`,
          );
        }
      }
    } finally {
      process.env.TZ = "UTC";
    }
  });

  test("small helpers", () => {
    assert.equal(util.esc(`<img src=x onerror="a('b')">&`), "&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt;&amp;");
    assert.equal(util.esc(null), "");
    assert.equal(util.esc(0), "0");
    assert.equal(util.clamp(5, 0, 3), 3);
    assert.equal(util.clamp(-1, 0, 3), 0);
    assert.equal(util.pad(7), "07");
    assert.equal(util.pad(123), "123");
  });

  test("paintSlider fills by share, with missing bounds 0 and 100", () => {
    const slider = (attrs) => {
      const props = {};
      return { min: "", max: "", ...attrs, style: { setProperty: (k, v) => (props[k] = v), getPropertyValue: (k) => props[k] ?? "" }, props };
    };
    const cases = [
      [{ value: "25" }, "25%"],
      [{ value: "5", min: "0", max: "10" }, "50%"],
      [{ value: "150", min: "100", max: "200" }, "50%"],
    ];
    for (const [attrs, p] of cases) {
      const s = slider(attrs);
      util.paintSlider(s);
      assert.equal(s.props["--p"], p);
    }
  });
});

describe("hashColor", () => {
  test("is stable per name and wraps like 32-bit integers", () => {
    assert.equal(hashColor(""), "hsl(211 75% 52%)");
    assert.equal(hashColor("Signal"), hashColor("Signal"));
    // a long name overflows 32 bits many times; reference computed with BigInt
    const name = "A very long application name that overflows 32 bits ✓";
    let x = 0n;
    for (const ch of name) x = BigInt.asIntN(32, x * 31n + BigInt(ch.charCodeAt(0)));
    const hues = [211, 145, 35, 350, 280, 190, 50, 15];
    const abs = x < 0n ? -x : x;
    assert.equal(hashColor(name), `hsl(${hues[Number(abs % 8n)]} 75% 52%)`);
  });
});

describe("springEasing", () => {
  test("the island's spring settles in 0.55 s", () => {
    const { easing, duration } = springEasing({ stiffness: 230, damping: 23 });
    assert.equal(duration.toFixed(2), "0.55");
    const points = easing.replace(/^linear\(|\)$/g, "").split(", ");
    assert.equal(points.length, 41);
    assert.equal(points[0], "0.0000");
    assert.equal(points[40], "1");
    assert.ok(points.every((p) => /^-?\d+(\.\d{4})?$/.test(p)));
    assert.ok(Math.max(...points.map(Number)) > 1, "an underdamped spring overshoots");
  });

  test("defaults, the overdamped branch and the shortest duration", () => {
    assert.deepEqual(springEasing(), springEasing({ stiffness: 210, damping: 22, mass: 1 }));
    const slow = springEasing({ stiffness: 100, damping: 40 }); // damping ratio 2
    const pts = slow.easing.slice(7, -1).split(", ").map(Number);
    assert.ok(pts.every((p, i) => i === 0 || p >= pts[i - 1]), "no overshoot");
    assert.ok(slow.duration > 0.3);
    assert.equal(springEasing({ stiffness: 40000, damping: 400 }).duration, 0.3);
  });
});

describe("debounce and throttle", () => {
  function withClock(fn) {
    mock.timers.enable({ apis: ["setTimeout", "Date"], now: 1_000_000 });
    let skew = 0;
    const now = mock.method(performance, "now", () => Date.now() + skew);
    try {
      fn((ms) => (skew += ms));
    } finally {
      now.mock.restore();
      mock.timers.reset();
    }
  }

  test("debounce runs once with the last arguments, ms after calls stop", () => {
    withClock(() => {
      const calls = [];
      const f = util.debounce((...a) => calls.push(a), 100);
      f(1);
      mock.timers.tick(60);
      f(2, "b");
      mock.timers.tick(99);
      assert.deepEqual(calls, []);
      mock.timers.tick(1);
      assert.deepEqual(calls, [[2, "b"]]);
    });
  });

  test("throttle: at once when due, else the last call of a burst when the period ends", () => {
    withClock(() => {
      const calls = [];
      const f = util.throttle((v) => calls.push([v, Date.now() - 1_000_000]), 60);
      f("a"); // due: at once
      mock.timers.tick(10);
      f("b"); // waits until 60
      mock.timers.tick(20);
      f("c"); // replaces b
      mock.timers.tick(29);
      assert.deepEqual(calls, [["a", 0]]);
      mock.timers.tick(1);
      assert.deepEqual(calls, [["a", 0], ["c", 60]]);
      mock.timers.tick(100);
      f("d"); // 100 ms after the last run: at once
      assert.deepEqual(calls.at(-1), ["d", 160]);
      assert.equal(calls.length, 3);
    });
  });

  test("throttle: a due call also cancels a waiting run", () => {
    withClock((late) => {
      const calls = [];
      const f = util.throttle((v) => calls.push(v), 60);
      f(1);
      mock.timers.tick(30);
      f(2); // waits for 60
      mock.timers.tick(30);
      assert.deepEqual(calls, [1, 2]);
      f(3); // waits for 120
      mock.timers.tick(59);
      late(1); // the page was busy: time is due, the timer has not fired yet
      f(4);
      mock.timers.tick(200);
      assert.deepEqual(calls, [1, 2, 4]);
    });
  });
});

describe("app names", () => {
  test("friendlyApp", () => {
    const cases = [
      ["teams-for-linux", "Teams"], ["MSEdge", "Edge"], ["  obs ", "OBS Studio"], ["firefox-esr", "Firefox"],
      ["telegram-desktop", "Telegram"], ["CiscoCollabHost", "Webex"], ["my_app_name", "My app name"], ["__x__y", "X y"],
      ["", ""], [null, ""], ["constructor", "Constructor"], ["Code", "Code"], ["iTunes", "I Tunes"],
    ];
    for (const [raw, name] of cases) assert.equal(friendlyApp(raw), name, `friendlyApp(${raw})`);
  });

  test("friendlyApps drops empties and duplicates, keeping the first", () => {
    assert.deepEqual(friendlyApps(["teams", "teams-for-linux", "", "zoom", "  ", "Teams"]), ["Teams", "Zoom"]);
    assert.deepEqual(friendlyApps(undefined), []);
  });

  test("isMeetingApp", () => {
    for (const name of ["Zoom Meetings", "MS-TEAMS", "Google Meet", "discord", "Webex", "Slack"]) assert.ok(util.isMeetingApp(name), name);
    for (const name of ["Code", "", null]) assert.equal(util.isMeetingApp(name), false);
  });
});
