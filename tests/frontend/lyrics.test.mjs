// The lyrics service without a page: track names cleaned for the lookup, LRC
// parsing, and the lookup's order of requests, fallbacks and scoring over a
// scripted fetcher.
import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { cleanMeta, parseLrc, lookup } from "../../frontend/js/services/lyrics.js";

describe("cleanMeta", () => {
  const cases = [
    [
      "a browser video: tags off, channel suffix off, artist taken from the title",
      { title: "Artist X - Song (Official Video)", artist: "Some Channel - Topic", app: "Chrome" },
      { title: "Song", artist: "Artist X", main: "Artist X", album: "" },
    ],
    [
      "featured artist off the artist; the main artist is the first of several",
      { title: "Tune", artist: "A & B feat. C", album: " LP " },
      { title: "Tune", artist: "A & B", main: "A", album: "LP" },
    ],
    [
      "bracketed tags anywhere, any case, and everything after a bar",
      { title: "Song [HD] (Live at Wembley) (2011 Remaster) | Lyrics", artist: "Band" },
      { title: "Song", artist: "Band", main: "Band", album: "" },
    ],
    [
      "a featuring group in the title and a VEVO channel",
      { title: "Song (feat. Guest) ft. Other", artist: "SingerVEVO" },
      { title: "Song", artist: "Singer", main: "Singer", album: "" },
    ],
    [
      "a dash in a music app's title stays when the left part is not the artist",
      { title: "Intro - Reprise", artist: "Band", app: "Spotify" },
      { title: "Intro - Reprise", artist: "Band", main: "Band", album: "" },
    ],
    [
      "the left part holding the artist splits in any app; the shortest left part wins",
      { title: "Band — Song - Edit", artist: "band", app: "Spotify" },
      { title: "Song - Edit", artist: "Band", main: "Band", album: "" },
    ],
    ["missing fields are empty", {}, { title: "", artist: "", main: "", album: "" }],
  ];
  for (const [name, media, want] of cases) test(name, () => assert.deepEqual(cleanMeta(media), want));
});

test("parseLrc: every stamp of a line, colon as decimal point, tags skipped, sorted, empty text kept", () => {
  const lrc = "[ar:Someone]\r\n[01:02:00][00:12.50] Hello \n[00:05.00]\nno stamp here\n[00:12.50] Same time";
  assert.deepEqual(parseLrc(lrc), [
    { t: 5000, text: "" },
    { t: 12500, text: "Hello" },
    { t: 12500, text: "Same time" },
    { t: 62000, text: "Hello" },
  ]);
  assert.deepEqual(parseLrc(""), []);
});

// A fetcher that answers by endpoint in order and records the URLs it was asked for.
function fetcher(answers) {
  const urls = [];
  const get = async (url) => {
    urls.push(url);
    const path = new URL(url).pathname;
    const list = answers[path] || [];
    const next = list.shift();
    if (next instanceof Error) throw next;
    return next;
  };
  return { get, urls };
}

const query = (url) => Object.fromEntries(new URL(url).searchParams);

describe("lookup", () => {
  test("a hit on the first request ends the lookup; values are component-encoded, empty keys left out", async () => {
    const f = fetcher({ "/api/get": [{ syncedLyrics: "[00:01.00]One", plainLyrics: "One" }] });
    const r = await lookup({ title: "Rock & Roll", artist: "Band", dur_ms: 200400 }, f.get);
    assert.deepEqual(r, { synced: [{ t: 1000, text: "One" }], plain: "One", none: false });
    assert.equal(f.urls.length, 1);
    assert.match(f.urls[0], /^https:\/\/lrclib\.net\/api\/get\?track_name=Rock%20%26%20Roll&artist_name=Band&duration=200$/);
  });

  test("no lyrics by the full artist: the main artist next, then the search, each only when needed", async () => {
    const f = fetcher({
      "/api/get": [new Error("status code 404"), new Error("status code 404")],
      "/api/search": [[{ plainLyrics: "a", duration: 100 }, { syncedLyrics: "[00:02.00]b", duration: 150 }, { syncedLyrics: "[00:03.00]c", duration: 180 }]],
    });
    const r = await lookup({ title: "T", artist: "A & B feat. C", dur_ms: 181000 }, f.get);
    assert.deepEqual(f.urls.map((u) => [new URL(u).pathname, query(u)]), [
      ["/api/get", { track_name: "T", artist_name: "A & B", duration: "181" }],
      ["/api/get", { track_name: "T", artist_name: "A", duration: "181" }],
      ["/api/search", { track_name: "T", artist_name: "A" }],
    ]);
    // scores 1, 2 and 4 (synced, and within 3 s of the track's length)
    assert.deepEqual(r.synced, [{ t: 3000, text: "c" }]);
  });

  test("search scores 2, 4, 4 pick the earlier of the two best", async () => {
    const f = fetcher({
      "/api/search": [[{ syncedLyrics: "[00:01.00]x", duration: 1 }, { syncedLyrics: "[00:02.00]y", duration: 100 }, { syncedLyrics: "[00:03.00]z", duration: 98 }]],
    });
    const r = await lookup({ title: "Only title", dur_ms: 100000 }, f.get);
    assert.equal(f.urls.length, 1, "no artist: straight to the search");
    assert.deepEqual(query(f.urls[0]), { q: "Only title" });
    assert.equal(r.synced[0].text, "y");
  });

  test("results: nothing, instrumental, error of the search, and a short track without a duration", async () => {
    const none = fetcher({ "/api/get": [new Error("404")], "/api/search": [[]] });
    assert.deepEqual(await lookup({ title: "T", artist: "A" }, none.get), { none: true });

    const instr = fetcher({ "/api/get": [{ instrumental: true, syncedLyrics: null, plainLyrics: null }], "/api/search": [[]] });
    assert.deepEqual(await lookup({ title: "T", artist: "A" }, instr.get), { instrumental: true });

    const down = fetcher({ "/api/get": [new Error("404")], "/api/search": [new Error("connection refused")] });
    assert.deepEqual(await lookup({ title: "T", artist: "A" }, down.get), { error: "connection refused" });

    const short = fetcher({ "/api/get": [{ plainLyrics: "la" }] });
    const r = await lookup({ title: "T", artist: "A", dur_ms: 900 }, short.get);
    assert.deepEqual(r, { synced: null, plain: "la", none: false });
    assert.ok(!("duration" in query(short.urls[0])));

    assert.deepEqual(await lookup({ title: "  ", artist: "A" }, fetcher({}).get), { none: true });
  });
});
