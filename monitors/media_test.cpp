/*
 * Tests the media worker on fake sessions, a fake app that records events and times set by the
 * tests. The first tests call the free functions with fixed values. MediaPassTest keeps one
 * worker, one set of sessions and one `now` through a test, so each pass builds on those before
 * it; `pass` moves `now` on by the wait the loop would spend, and `play` sets up or changes a
 * single playing session. The last test runs the loop itself over a channel whose sender is
 * already gone, so that it returns.
 */
#include "monitors/media.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/event_cache.h"
#include "core/log_capture.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_media_sessions.h"
#include "platform/json.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// Enough leading bytes to be recognised as a PNG; the tests expect it back typed as image/png.
const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};

TEST(MediaAppName, known_players_first_then_the_ids_last_part) {
  // The first rows match a known player somewhere in the id, whatever the letter case. The later
  // ones fall back to the part after the last "!", which may be empty, as in "Acme!", or become
  // empty once ".exe" is cut.
  struct Case {
    const char* id;
    const char* name;
  } cases[] = {
      {"Spotify.exe", "Spotify"},
      {"Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "Media Player"},
      {"MSEdge", "Microsoft Edge"},
      {"org.mpris.MediaPlayer2.chromium-google-chrome", "Google Chrome"},  // row order: chrome before others
      {"Acme.Player_x!app.EXE", "App"},
      {"Acme!", ""},
      {"x!.exe", ""},
      {"mpv Media Player", "Mpv Media Player"},
      {"ßound", "SSound"},  // full upper-casing may give two characters
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(media_app_display_name(c.id), c.name) << c.id;
}

TEST(MediaTimes, spans_never_go_below_zero_nor_overflow) {
  EXPECT_EQ(media_span_ms(1'000'000, 3'500'500), 2500.5);
  EXPECT_EQ(media_span_ms(5'000'000, 1'000'000), 0);  // position before the start
  EXPECT_EQ(media_span_ms(std::nullopt, 7'000), 7);   // unreadable start counts as 0
  EXPECT_EQ(media_span_ms(0, std::nullopt), 0);
  const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  // The span is 2^64 - 1 microseconds, about 1.84e16 ms, which a signed 64-bit difference could
  // not hold.
  EXPECT_GT(media_span_ms(lo, hi), 1.8e16);
  EXPECT_EQ(media_span_ms(hi, lo), 0);
}

TEST(MediaTimes, seek_targets_truncate_and_saturate) {
  EXPECT_EQ(media_seek_target_us(83'500.5), 83'500'500);
  // 0.0009 ms is 0.9 microseconds, which truncates to 0.
  EXPECT_EQ(media_seek_target_us(0.0009), 0);
  EXPECT_EQ(media_seek_target_us(-1.5), -1'500);
  EXPECT_EQ(media_seek_target_us(std::nan("")), 0);
  EXPECT_EQ(media_seek_target_us(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(media_seek_target_us(INFINITY), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(media_seek_target_us(-1e300), std::numeric_limits<int64_t>::min());
}

TEST(MediaPick, playing_beats_current_beats_first) {
  FakeMediaSessions s;
  EXPECT_EQ(pick_media_session(s), std::nullopt);

  s.add("a").playback = MediaPlayback::kPaused;
  s.add("b").playback = MediaPlayback::kPaused;
  EXPECT_EQ(pick_media_session(s), "a");  // two paused, no current: the first

  s.current = "b";
  EXPECT_EQ(pick_media_session(s), "b");  // the current one, even paused

  s.add("c").playback = MediaPlayback::kPlaying;
  s.add("d").playback = MediaPlayback::kPlaying;
  EXPECT_EQ(pick_media_session(s), "c");  // a paused current one loses to the first playing

  s.by_id["b"].playback = MediaPlayback::kPlaying;
  // Now that the current session plays, it wins over "c" and "d", which are playing too.
  EXPECT_EQ(pick_media_session(s), "b");

  s.by_id["b"].playback = std::nullopt;  // unreadable status counts as not playing
  s.list_fails = true;
  // With the list failing as well, the current session is the only candidate left, and it is
  // returned although its status cannot be read.
  EXPECT_EQ(pick_media_session(s), "b");
  s.current_fails = true;
  EXPECT_EQ(pick_media_session(s), std::nullopt);
}

TEST(MediaState, reads_fields_with_their_fallbacks) {
  FakeMediaSessions s;
  FakeMediaSession& p = s.add("p");
  p.app_id = "vlc";
  p.playback = MediaPlayback::kPlaying;
  // The artist is present but empty, which is enough to bring in the album artist.
  p.properties = MediaProperties{"Song", "", "Band", std::nullopt};
  // The order is start, end, position, last update. Measured from the start at 1 s, the position
  // is 3,000,250 microseconds, or 3000.25 ms, and the length is 180 s.
  p.timeline = MediaTimeline{1'000'000, 181'000'000, 4'000'250, 1'700'000'000'123'000};
  MediaState st = read_media_state(s);
  EXPECT_TRUE(st.has);
  EXPECT_EQ(st.title, "Song");
  EXPECT_EQ(st.artist, "Band");  // the album artist stands in
  EXPECT_EQ(st.album, "");
  EXPECT_EQ(st.app, "VLC");
  EXPECT_TRUE(st.playing);
  EXPECT_EQ(st.pos_ms, 3000.25);
  EXPECT_EQ(st.dur_ms, 180000);
  EXPECT_EQ(st.updated_ms, 1'700'000'000'123.0);
  EXPECT_EQ(st.key, "Song|Band|VLC");

  p.timeline = std::nullopt;
  p.app_id = std::nullopt;
  p.properties = MediaProperties{};
  st = read_media_state(s);
  EXPECT_FALSE(st.has);
  // Three empty parts still leave the two bars, so this state is not equal to a default
  // MediaState.
  EXPECT_EQ(st.key, "||");
  EXPECT_EQ(st.pos_ms + st.dur_ms + st.updated_ms, 0);

  p.properties = std::nullopt;  // properties unavailable: as if nothing played
  EXPECT_EQ(read_media_state(s), MediaState{});
}

TEST(MediaState, json_has_every_field_under_its_name) {
  MediaState st{true, "T", "A", "Al", "App", true, 1.5, 2, 3, "T|A|App"};
  // The keys come out in alphabetical order, and the times are doubles, so 2 is written as 2.0.
  EXPECT_EQ(media_state_json(st).dump(),
            R"({"album":"Al","app":"App","artist":"A","dur_ms":2.0,"has":true,"key":"T|A|App",)"
            R"("playing":true,"pos_ms":1.5,"title":"T","updated_ms":3.0})");
}

class MediaPassTest : public ::testing::Test {
 protected:
  MediaPassTest() { clear_event_cache_for_testing(); }
  ~MediaPassTest() override { clear_event_cache_for_testing(); }

  // A pass, then the time to the next one as the worker waits it.
  void pass(std::optional<MediaCommand> command = std::nullopt) {
    media_pass(worker, sessions, app, command, now);
    now += kMediaPassWait;
  }
  std::vector<EmittedEvent> events() { return app->emitted_snapshot(); }
  // A second call changes the track of the same session in place and leaves its artwork as it was,
  // so a test that needs another picture must set it.
  FakeMediaSession& play(const char* title) {
    FakeMediaSession& p = sessions.by_id.count("p") ? sessions.by_id["p"] : sessions.add("p");
    p.properties = MediaProperties{title, "Artist", std::nullopt, "Album"};
    p.playback = MediaPlayback::kPlaying;
    return p;
  }

  FakeMediaSessions sessions;
  MediaWorker worker;
  Clock::TimePoint now{};
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  LogCapture log;
};

TEST_F(MediaPassTest, nothing_playing_at_start_clears_the_artwork_once_and_sends_no_media) {
  pass();
  pass();
  // The empty state equals worker.last, so no "media" goes out. The first pass moves the artwork
  // to kCleared, which keeps the second one silent.
  EXPECT_EQ(events(), (std::vector<EmittedEvent>{{"media-art", R"({"key":"","url":null})"}}));
}

TEST_F(MediaPassTest, a_new_track_sends_media_then_its_artwork_and_later_only_changes) {
  play("One").artwork = kPng;
  pass();
  auto ev = events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].name, "media");
  // `play` sets no app id; the name Spotify comes from what the fake session starts with.
  EXPECT_EQ(Json::parse(ev[0].payload)["key"], "One|Artist|Spotify");
  EXPECT_EQ(ev[1].name, "media-art");
  EXPECT_EQ(Json::parse(ev[1].payload),
            (Json{{"key", "One|Artist|Spotify"}, {"url", "data:image/png;base64,iVBORw0KGgoAAAAA"}}));

  pass();  // nothing changed, picture delivered: silence and no further read
  EXPECT_EQ(events().size(), 2u);
  EXPECT_EQ(sessions.artwork_reads, 1);

  // Only the times differ, so the key stays the same: a "media" event goes out, but no artwork is
  // read.
  sessions.by_id["p"].timeline = MediaTimeline{0, 10'000'000, 2'000'000, 5};  // the player moved on
  pass();
  EXPECT_EQ(events().size(), 3u);
  EXPECT_EQ(events().back().name, "media");

  sessions.order.clear();  // the player went away
  pass();
  ev = events();
  // The vanished player adds two events, the empty state and then the cleared artwork.
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(Json::parse(ev[3].payload), media_state_json(MediaState{}));
  EXPECT_EQ(ev[4].payload, R"({"key":"","url":null})");
}

TEST_F(MediaPassTest, artwork_not_ready_is_tried_for_five_seconds_and_only_success_speaks) {
  play("One");
  pass();  // the first attempt: null at once
  pass();  // nothing
  sessions.by_id["p"].artwork = std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'};
  pass();  // the picture
  pass();
  auto art = app->payloads_of("media-art");
  ASSERT_EQ(art.size(), 2u);
  EXPECT_EQ(Json::parse(art[0])["url"], nullptr);
  EXPECT_EQ(Json::parse(art[1])["url"], "data:image/gif;base64,R0lGODlh");
  // The reads are the first attempt, the silent retry and the one that brought the picture; the
  // fourth pass reads nothing because the artwork is settled.
  EXPECT_EQ(sessions.artwork_reads, 3);

  play("Two");  // a picture that never comes: a try per pass wait for five seconds, then rest
  sessions.by_id["p"].artwork = std::nullopt;
  for (int i = 0; i < 20; ++i) pass();
  // The one added event is the null of the first attempt for "Two"; its failed retries send
  // nothing.
  EXPECT_EQ(app->payloads_of("media-art").size(), 3u);
  // The twenty passes span 0 to 7600 ms after the track change. Tries fall at 0, 400 and so on up
  // to 4800 ms, which is 5000 / 400 + 1 = 13; the pass at 5200 ms is past the deadline and gives
  // up.
  EXPECT_EQ(sessions.artwork_reads, 3 + 5000 / 400 + 1);
}

// A player may publish its track at once and its artwork address a moment
// later, while commands add passes; and it may change the picture of a
// track that stays.
TEST_F(MediaPassTest, a_late_or_changed_artwork_address_is_fetched) {
  FakeMediaSession& p = play("One");
  pass();
  for (int i = 1; i <= 6; ++i) {  // commands in quick succession add passes
    // These passes run at 50 to 300 ms, before the next try that the first pass, at 0, set for 400
    // ms.
    media_pass(worker, sessions, app, MediaCommand{MediaAction::kPlayPause, 0}, Clock::TimePoint{} + i * 50ms);
  }
  EXPECT_EQ(sessions.artwork_reads, 1);  // extra passes fetch nothing more
  // The passes at 400, 800 and 1200 ms are retries that find no picture and stay silent.
  for (int i = 0; i < 3; ++i) pass();
  p.properties->art_address = "file:///covers/one.png";
  p.artwork = kPng;
  pass();
  auto art = app->payloads_of("media-art");
  // Just two events so far: the null of the first attempt and the picture found under the new
  // address.
  ASSERT_EQ(art.size(), 2u);
  EXPECT_EQ(Json::parse(art[1]), (Json{{"key", "One|Artist|Spotify"}, {"url", "data:image/png;base64,iVBORw0KGgoAAAAA"}}));

  for (int i = 0; i < 30; ++i) pass();  // long after the retries ended
  // The track is unchanged and its artwork settled, so the new address alone must start another
  // fetch.
  p.properties->art_address = "file:///covers/one-large.gif";
  p.artwork = std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'};
  pass();
  art = app->payloads_of("media-art");
  ASSERT_EQ(art.size(), 3u);
  EXPECT_EQ(Json::parse(art[2]), (Json{{"key", "One|Artist|Spotify"}, {"url", "data:image/gif;base64,R0lGODlh"}}));
}

TEST_F(MediaPassTest, artwork_type_comes_from_its_bytes_and_its_size_is_bounded) {
  // The cases are text recognised as SVG, bytes of no known kind, an empty picture and one a
  // single byte over the limit.
  struct Case {
    std::vector<uint8_t> bytes;
    Json url;
  } cases[] = {
      {{'<', 's', 'v', 'g', '>'}, "data:image/svg+xml;base64,PHN2Zz4="},
      {{'B', 'M', 'P', '?'}, nullptr},  // no image
      {{}, nullptr},
      {std::vector<uint8_t>(kMediaArtByteLimit + 1, 0xFF), nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own title and so a new key. That makes its pass a first attempt, which
    // emits even a null; a silent retry would leave the previous case's payload as the last one.
    play(("T" + std::to_string(n++)).c_str()).artwork = c.bytes;
    pass();
    EXPECT_EQ(Json::parse(app->payloads_of("media-art").back())["url"], c.url) << n;
  }
}

TEST_F(MediaPassTest, a_session_without_title_or_artist_clears_instead_of_fetching) {
  FakeMediaSession& p = sessions.add("p");
  // A picture is available, so the zero reads below show that a state without title and artist is
  // never fetched for.
  p.artwork = kPng;
  pass();
  EXPECT_EQ(app->payloads_of("media").size(), 1u);  // the key "||Spotify" differs from the empty one
  EXPECT_EQ(app->payloads_of("media-art"), std::vector<std::string>{R"({"key":"","url":null})"});
  EXPECT_EQ(sessions.artwork_reads, 0);
}

TEST_F(MediaPassTest, commands_go_to_the_picked_session_and_failures_are_logged) {
  FakeMediaSession& paused = sessions.add("paused");
  // The current session is not playing, so the commands must pass it by and go to "p".
  sessions.current = "paused";
  play("One");
  pass(MediaCommand{MediaAction::kSeek, 83'500.5});
  pass(MediaCommand{MediaAction::kPlayPause, 0});
  pass(MediaCommand{MediaAction::kNext, 0});
  pass(MediaCommand{MediaAction::kPrev, 0});
  using K = MediaSessionCommandKind;
  // The seek is turned from 83,500.5 ms into 83,500,500 microseconds; the other commands carry 0.
  EXPECT_EQ(sessions.sent, (std::vector<FakeMediaSessions::Sent>{{"p", {K::kSeek, 83'500'500}},
                                                                {"p", {K::kTogglePlayPause, 0}},
                                                                {"p", {K::kSkipNext, 0}},
                                                                {"p", {K::kSkipPrevious, 0}}}));
  EXPECT_EQ(log.text(), "");

  sessions.by_id["p"].command_fails = true;
  pass(MediaCommand{MediaAction::kNext, 0});
  EXPECT_EQ(log.lines(), std::vector<std::string>{"media command failed: fake: the player refused"});
  EXPECT_FALSE(app->payloads_of("media").empty());  // the pass went on

  (void)paused;
  sessions.order.clear();
  // The current session has to go as well, because pick_media_session would return it even with an
  // empty list.
  sessions.current.reset();
  pass(MediaCommand{MediaAction::kNext, 0});  // no session: dropped quietly
  EXPECT_EQ(sessions.sent.size(), 4u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MediaPassTest, loop_retries_the_manager_and_ends_with_the_last_sender) {
  FakeClock clock;
  sessions.open_failures = 2;
  auto [tx, rx] = make_channel<MediaCommand>();
  // Sent before the loop starts, so it waits in the channel through both failed openings.
  tx.send(MediaCommand{MediaAction::kNext, 0});
  play("One");
  { auto gone = std::move(tx); }
  media_session_loop(rx, app, sessions, clock);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"media: session manager unavailable: fake: no session manager",
                                                   "media: session manager unavailable: fake: no session manager"}));
  // The sleeps are the two retry waits alone; the wait between passes happens in recv_timeout and
  // not on the clock.
  EXPECT_EQ(clock.sleeps(), (std::vector<Clock::Duration>{std::chrono::seconds(5), std::chrono::seconds(5)}));
  // The command queued before the senders went is still carried out.
  EXPECT_EQ(sessions.sent.size(), 1u);
}

}  // namespace
}  // namespace zarvel
