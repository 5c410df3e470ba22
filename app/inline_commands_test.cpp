/*
 * Tests the short commands, the on/off switches and open_url through the dispatcher, by the
 * replies they give and the effects they leave. The fixture connects the global audio and media
 * senders to receivers it holds, so a test plays the worker's part by draining them after its
 * calls. Other effects are read from the fake clipboard, links, desktop and window, or from global
 * flags. The refusal cases check both the error and that nothing else changed.
 */
#include "app/inline_commands.h"

#include <gtest/gtest.h>

#include "app/test_services.h"
#include "desk/clipboard.h"

namespace zarvel {
namespace {

class InlineCommandsTest : public HostTest {
 protected:
  // The senders go to the globals the commands use, and the receivers stay in the fixture. This
  // happens before each test body, as every test gets its own fixture object.
  InlineCommandsTest() {
    auto [atx, arx] = make_channel<AudioCommand>();
    auto [mtx, mrx] = make_channel<MediaCommand>();
    AUDIO_COMMAND_TX.store_if_empty(std::move(atx));
    MEDIA_COMMAND_TX.store_if_empty(std::move(mtx));
    audio.emplace(std::move(arx));
    media.emplace(std::move(mrx));
  }

  // Takes out everything queued so far without waiting, so a second call returns just what was
  // sent in between.
  std::vector<AudioCommand> audio_sent() {
    std::vector<AudioCommand> out;
    while (auto m = audio->try_recv()) out.push_back(*m);
    return out;
  }
  std::vector<MediaCommand> media_sent() {
    std::vector<MediaCommand> out;
    while (auto m = media->try_recv()) out.push_back(*m);
    return out;
  }

  // Optional because a receiver is put in place after construction, and so that a test can destroy
  // it to act as a worker that is gone.
  std::optional<Receiver<AudioCommand>> audio;
  std::optional<Receiver<MediaCommand>> media;
};

TEST_F(InlineCommandsTest, audio_commands_reach_the_audio_worker_in_order) {
  EXPECT_EQ(call("volume_set", R"({"level":1.7})").resolver->value(), Json(nullptr));
  call("volume_mute");
  call("mic_mute");
  call("volume_set", R"({"level":-0.0})");
  call("volume_set", R"({"level":1e300})");
  // A string is refused even if it looks like a number. That makes six calls but five messages.
  EXPECT_NE(call("volume_set", R"({"level":"0.5"})").resolver->error_text(), "");
  auto sent = audio_sent();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], (AudioCommand{AudioCommand::Kind::kSetLevel, 1.7f})) << "not clamped here";
  EXPECT_EQ(sent[1].kind, AudioCommand::Kind::kToggleMute);
  EXPECT_EQ(sent[2].kind, AudioCommand::Kind::kToggleMicMute);
  // -0.0 equals 0.0 in a comparison, so the sign bit is tested instead.
  EXPECT_TRUE(std::signbit(sent[3].level));
  // 1e300 is beyond the float range and arrives as infinity.
  EXPECT_TRUE(std::isinf(sent[4].level));
}

TEST_F(InlineCommandsTest, media_actions_match_exactly_and_unknown_ones_send_nothing) {
  // The last three are answered with null like the others but send nothing, because the match is
  // exact and case-sensitive.
  for (const char* action : {"play_pause", "next", "prev", "stop", "PLAY_PAUSE", "Next"}) {
    EXPECT_EQ(call("media_cmd", std::string(R"({"action":")") + action + R"(","value":99})").resolver->value(),
              Json(nullptr));
  }
  // The 99 sent along is dropped: these actions keep the command's default value of 0.
  EXPECT_EQ(media_sent(), (std::vector<MediaCommand>{{MediaAction::kPlayPause, 0}, {MediaAction::kNext, 0},
                                                     {MediaAction::kPrev, 0}}));
}

TEST_F(InlineCommandsTest, mic_mute_without_a_microphone_answers_that_there_is_none) {
  MIC_PRESENT = false;
  EXPECT_EQ(call("mic_mute").resolver->error_text(), "there is no microphone");
  EXPECT_TRUE(audio_sent().empty());
}

TEST_F(InlineCommandsTest, sends_before_setup_or_after_the_worker_is_gone_are_dropped) {
  // Destroys the receiving end while the sender is still stored; the command must still answer
  // null.
  audio.reset();
  EXPECT_EQ(call("mic_mute").resolver->value(), Json(nullptr));
  // Now the sender is missing too, as it is before setup.
  AUDIO_COMMAND_TX.reset_for_testing();
  EXPECT_EQ(call("volume_set", R"({"level":0.3})").resolver->value(), Json(nullptr));
}

TEST_F(InlineCommandsTest, flags_are_stored) {
  call("sys_detail", R"({"on":true})");
  call("set_drag_capture", R"({"on":true})");
  EXPECT_TRUE(SYS_DETAIL.load());
  EXPECT_TRUE(DRAG_CAPTURE.load());
  call("sys_detail", R"({"on":false})");
  EXPECT_FALSE(SYS_DETAIL.load());
  // The number 1 is not taken for true, and the flag keeps its earlier value.
  EXPECT_NE(call("set_drag_capture", R"({"on":1})").resolver->error_text(), "");
  EXPECT_TRUE(DRAG_CAPTURE.load());
}

TEST_F(InlineCommandsTest, app_hotkeys_set_the_flag_and_wake_the_hotkey_thread_every_time) {
  call("set_app_hotkeys", R"({"on":true})");
  call("set_app_hotkeys", R"({"on":true})");
  call("set_app_hotkeys", R"({"on":false})");
  EXPECT_FALSE(APP_HOTKEYS.load());
  // The repeated true is passed on as well, so three calls give three wakes.
  EXPECT_EQ(fakes.hotkeys.wakes(), (std::vector<bool>{true, true, false}));
}

TEST_F(InlineCommandsTest, always_on_top_on_requests_and_reasserts_off_only_requests) {
  call("set_always_on_top", R"({"on":false})");
  EXPECT_FALSE(ALWAYS_ON_TOP.load());
  // Raising the window belongs to turning the switch on, so off leaves this list empty.
  EXPECT_TRUE(desktop.raised.empty());
  call("set_always_on_top", R"({"on":true})");
  EXPECT_TRUE(ALWAYS_ON_TOP.load());
  EXPECT_EQ(desktop.raised.size(), 1u);
  auto calls = app->window->calls_snapshot();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_always_on_top(false)"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_always_on_top(true)"), 1);

  // A window that refuses the request, and then no window at all, must not turn the reply into an
  // error.
  app->window->failing = {"set_always_on_top"};
  EXPECT_EQ(call("set_always_on_top", R"({"on":true})").resolver->value(), Json(nullptr));
  app->window = nullptr;
  EXPECT_EQ(call("set_always_on_top", R"({"on":true})").resolver->value(), Json(nullptr));
}

TEST_F(InlineCommandsTest, open_url_accepts_only_plain_https_links) {
  const std::string long_ok = "https://e.com/" + std::string(2047 - 14, 'a');
  const std::string long_bad = long_ok + "a";
  struct Case {
    std::string url;
    std::optional<std::string> opened;  // nothing: refused
  };
  // The first cases show that surrounding blanks are removed, including the Unicode ones, and that
  // user, port and bracketed address are kept. The next group has no host after the user and port
  // are taken off. The rest break the length, scheme or character rules.
  const Case cases[] = {
      {"  https://example.com/a?b=c  ", "https://example.com/a?b=c"},
      {"\u3000https://example.com\u00a0", "https://example.com"},
      {"https://a", "https://a"},
      {"https://u:p@host:8443/x", "https://u:p@host:8443/x"},
      {"https://[::1]:8443/", "https://[::1]:8443/"},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
      {"https://?q=1", std::nullopt},
      {"https://#top", std::nullopt},
      {"https://:443/", std::nullopt},
      {"https://user@/", std::nullopt},
      {"https://[]/", std::nullopt},
      {long_ok, long_ok},
      {long_bad, std::nullopt},
      {"http://example.com", std::nullopt},
      {"HTTPS://example.com", std::nullopt},
      {"https://exa mple.com", std::nullopt},
      {"https://example.com/|", std::nullopt},
      {"https://example.com/\"", std::nullopt},
      {"https://exämple.com", std::nullopt},
      {"https://example.com/\x7f", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a refused link must leave the list empty.
    links.opened.clear();
    auto r = await_call("open_url", Json{{"url", c.url}}.dump());
    if (c.opened) {
      EXPECT_EQ(r.resolver->value(), Json(nullptr)) << c.url;
      EXPECT_EQ(links.opened, std::vector<std::string>{*c.opened});
    } else {
      EXPECT_EQ(r.resolver->error_text(), "only https links can be opened") << c.url;
      EXPECT_TRUE(links.opened.empty()) << c.url;
    }
  }
  // With a valid link, the opener's own message must reach the page unchanged.
  links.failure = "No app is installed that opens \"https://example.com\"";
  EXPECT_EQ(await_call("open_url", R"({"url":"https://example.com"})").resolver->error_text(),
            "No app is installed that opens \"https://example.com\"");
}

TEST_F(InlineCommandsTest, clip_set_writes_text_or_answers_the_clipboard_error) {
  EXPECT_EQ(call("clip_set", R"({"text":""})").resolver->value(), Json(nullptr));
  EXPECT_EQ(call("clip_set", R"({"text":"héllo"})").resolver->value(), Json(nullptr));
  EXPECT_EQ(clipboard.texts_written, (std::vector<std::string>{"", "héllo"}));
  // Makes the next clipboard write fail, to show that its error becomes the reply.
  clipboard.opens_failing = 1;
  EXPECT_EQ(call("clip_set", R"({"text":"x"})").resolver->error_text(), kClipboardOccupiedError);
  // Never cut short at the NUL.
  for (const char* text : {R"({"text":"a\u0000b"})", R"({"text":"\u0000"})", R"({"text":"ab\u0000"})"}) {
    EXPECT_EQ(call("clip_set", text).resolver->error_text(), kClipTextNulError) << text;
  }
  // Neither the failed write nor the refused texts were added, not even the part before a NUL.
  EXPECT_EQ(clipboard.texts_written, (std::vector<std::string>{"", "héllo"}));
}

TEST_F(InlineCommandsTest, clip_forget_removes_one_id_or_all) {
  auto fill = [] {
    std::lock_guard<std::mutex> lock(CLIP_IMAGES.mu);
    // The last number is the id. 7 appears twice, to show that forgetting an id removes each image
    // that has it.
    CLIP_IMAGES.images = {ClipImage{{}, 1, 3}, ClipImage{{}, 2, 7}, ClipImage{{}, 3, 7}, ClipImage{{}, 4, 1}};
  };
  auto ids = [] {
    std::lock_guard<std::mutex> lock(CLIP_IMAGES.mu);
    std::vector<uint32_t> out;
    for (const auto& image : CLIP_IMAGES.images) out.push_back(image.id);
    return out;
  };
  fill();
  call("clip_forget", R"({"id":7})");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 1}));
  // An unknown id removes nothing and is no reason to clear the rest.
  call("clip_forget", R"({"id":99})");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 1}));
  // A wrong kind must be refused, not treated as missing, since a missing id clears the whole
  // history.
  EXPECT_NE(call("clip_forget", R"({"id":"7"})").resolver->error_text(), "");
  EXPECT_EQ(ids(), (std::vector<uint32_t>{3, 1}));
  call("clip_forget", R"({"id":null})");
  EXPECT_TRUE(ids().empty());
  fill();
  call("clip_forget");
  EXPECT_TRUE(ids().empty());
}

TEST_F(InlineCommandsTest, app_ready_replays_the_cache_then_replies) {
  EXPECT_EQ(call("app_ready").resolver->value(), Json(nullptr));
  EXPECT_TRUE(app->emitted_snapshot().empty());
  emit_cached(app, "env", Json{{"admin", true}});
  // emit_cached also emits at once; clearing that leaves just what the replay sends.
  app->emitted.clear();
  call("app_ready");
  EXPECT_EQ(app->emitted_snapshot(), (std::vector<EmittedEvent>{{"env", R"({"admin":true})"}}));
}

}  // namespace
}  // namespace zarvel
