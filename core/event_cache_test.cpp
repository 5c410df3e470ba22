/*
 * Drives the cache through an application handle that records what is emitted, then compares the
 * recorded events, or the payloads under one name, with the expected text. The cache is
 * process-wide, so the exact counts hold only when it is empty at the start of a test. Where only
 * the replay matters, the live emits are cleared from the record first.
 */
#include "core/event_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/test_services.h"

namespace zarvel {
namespace {

using EventCacheTest = HostTest;

TEST_F(EventCacheTest, cached_payload_goes_out_with_sorted_keys_live_and_replayed) {
  // Keys are out of order at both levels, so the expected text also shows that sorting reaches the
  // nested object.
  Json volume = {{"muted", false}, {"level", 0.5}, {"available", true}, {"has_mic", true},
                 {"mic_muted", false}, {"inner", {{"z", 1}, {"a", 2}}}};
  emit_cached(app, "volume", volume);
  replay_event_cache(app);
  const std::string expected =
      R"({"available":true,"has_mic":true,"inner":{"a":2,"z":1},"level":0.5,"mic_muted":false,"muted":false})";
  EXPECT_EQ(app->emitted_snapshot(),
            (std::vector<EmittedEvent>{{"volume", expected}, {"volume", expected}}));
}

TEST_F(EventCacheTest, replay_sends_latest_payload_of_every_name_each_time) {
  emit_cached(app, "env", Json{{"admin", false}});
  emit_cached(app, "sys", Json{{"cpu", 1}});
  emit_cached(app, "sys", Json{{"cpu", 2}});
  emit_cached(app, "media-art", Json{{"url", nullptr}});
  // Drops the four live emits, so that two replays of three names give exactly 6 events.
  app->emitted.clear();

  replay_event_cache(app);
  replay_event_cache(app);

  auto events = app->emitted_snapshot();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(app->payloads_of("sys"), (std::vector<std::string>{R"({"cpu":2})", R"({"cpu":2})"}));
  EXPECT_EQ(app->payloads_of("media-art"), (std::vector<std::string>{R"({"url":null})", R"({"url":null})"}));
  EXPECT_EQ(app->payloads_of("env").size(), 2u);
}

TEST_F(EventCacheTest, a_field_learnt_later_joins_the_stored_payload) {
  // Nothing is stored under this name yet, so the field starts from an empty object.
  emit_cached_field(app, "tray-less", "shown", true);
  emit_cached(app, "env", Json{{"admin", false}});
  emit_cached_field(app, "env", "tray", true);
  EXPECT_EQ(app->payloads_of("env"), (std::vector<std::string>{R"({"admin":false})", R"({"admin":false,"tray":true})"}));
  app->emitted.clear();
  replay_event_cache(app);
  EXPECT_EQ(app->payloads_of("env"), std::vector<std::string>{R"({"admin":false,"tray":true})"});
  EXPECT_EQ(app->payloads_of("tray-less"), std::vector<std::string>{R"({"shown":true})"});
}

TEST_F(EventCacheTest, empty_cache_replays_nothing) {
  replay_event_cache(app);
  EXPECT_TRUE(app->emitted_snapshot().empty());
}

TEST_F(EventCacheTest, payload_that_cannot_be_written_is_neither_stored_nor_emitted) {
  emit_cached(app, "media", Json{{"title", "ok"}});
  // The byte 0xFF never occurs in UTF-8: the dump fails before the map is touched, and the earlier
  // title stays.
  emit_cached(app, "media", Json{{"title", std::string("bad \xff byte")}});
  app->emitted.clear();
  replay_event_cache(app);
  EXPECT_EQ(app->payloads_of("media"), (std::vector<std::string>{R"({"title":"ok"})"}));
}

TEST_F(EventCacheTest, failed_emit_still_stores_and_replay_goes_on) {
  // Failed emits leave no record, so the 2 events counted below are the replay's alone.
  app->fail_emit = true;
  emit_cached(app, "cover", Json(true));
  emit_cached(app, "bt", Json::array());
  app->fail_emit = false;
  replay_event_cache(app);
  EXPECT_EQ(app->emitted_snapshot().size(), 2u);
}

// A worker keeps storing newer payloads while the page replays: the last
// payload the page receives must be the newest one stored.
TEST_F(EventCacheTest, replay_never_goes_back_in_time) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 1; i <= 2000; ++i) emit_cached(app, "sys", Json{{"n", i}});
    // Set after the last store and emit, so payload 2000 has gone out live even if no replay
    // follows it.
    done = true;
  });
  while (!done) replay_event_cache(app);
  worker.join();

  int last = 0;
  for (const std::string& payload : app->payloads_of("sys")) {
    int n = Json::parse(payload)["n"].get<int>();
    // Equal numbers are fine, since a replay repeats what was sent live; a smaller one would mean
    // the store and its emit were not under one lock.
    ASSERT_GE(n, last) << "an older payload arrived after a newer one";
    last = n;
  }
  EXPECT_EQ(last, 2000);
}

}  // namespace
}  // namespace zarvel
