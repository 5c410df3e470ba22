/*
 * Runs single passes of the audio worker against fake devices, with a time that moves only when a
 * test asks for a pass. The loop and its channel are left out; a command is handed straight to the
 * pass. Results are read from the fake devices and from the "volume" payloads collected by the
 * fixture's application.
 */
#include "monitors/audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/test_services.h"
#include "platform/fake/fake_audio.h"

namespace zarvel {
namespace {

class AudioTest : public HostTest {
 protected:
  void start() { worker = start_audio_worker(audio, now); }
  void run(std::optional<AudioCommand> command = std::nullopt) {
    // Time moves one poll interval before the pass, so the first pass after `start` comes 120 ms
    // after the devices were opened.
    now += kAudioPoll;
    audio_pass(worker, command, audio, now, app);
  }
  static AudioCommand level(float v) { return {AudioCommand::Kind::kSetLevel, v}; }

  FakeAudioEndpoints audio;
  AudioWorker worker;
  Clock::TimePoint now{};
};

TEST_F(AudioTest, set_level_clamps_and_unmutes_only_for_a_sound_level) {
  struct Case {
    const char* what;
    float requested;
    float level;
    bool muted_after;
  } cases[] = {
      {"a level unmutes", 0.5f, 0.5f, false},
      {"zero keeps the mute", 0.0f, 0.0f, true},
      {"above the scale", 1.7f, 1.0f, false},
      {"below the scale", -0.2f, 0.0f, true},
      {"not a number", std::nanf(""), 0.3f, true},
  };
  for (const auto& c : cases) {
    // The speaker is shared by the cases, so its level and mute are set back each time; 0.3 is the
    // value the NaN case must leave alone.
    audio.speaker->level = 0.3f;
    audio.speaker->muted = true;
    start();
    run(level(c.requested));
    EXPECT_EQ(audio.speaker->level, c.level) << c.what;
    EXPECT_EQ(audio.speaker->muted, c.muted_after) << c.what;
  }
}

TEST_F(AudioTest, changes_are_sent_once_and_toggles_flip_the_state_just_read) {
  audio.speaker->level = 0.25f;
  start();
  run();
  // Nothing changed since the pass before, so it sends nothing: five passes give four payloads.
  run();
  run(AudioCommand{AudioCommand::Kind::kToggleMute});
  run(AudioCommand{AudioCommand::Kind::kToggleMicMute});
  audio.speaker->level = 0.75f;  // changed from outside
  run();
  EXPECT_EQ(app->payloads_of("volume"),
            (std::vector<std::string>{
                R"({"available":true,"has_mic":true,"level":0.25,"mic_muted":false,"muted":false})",
                R"({"available":true,"has_mic":true,"level":0.25,"mic_muted":false,"muted":true})",
                R"({"available":true,"has_mic":true,"level":0.25,"mic_muted":true,"muted":true})",
                R"({"available":true,"has_mic":true,"level":0.75,"mic_muted":true,"muted":true})"}));
}

TEST_F(AudioTest, without_devices_commands_are_dropped_and_nothing_is_sent) {
  audio.speaker.reset();
  audio.microphone.reset();
  start();
  run(level(0.4f));
  run(AudioCommand{AudioCommand::Kind::kToggleMute});
  run(AudioCommand{AudioCommand::Kind::kToggleMicMute});
  // With no device the state read equals the worker's initial one, which counts as already sent.
  EXPECT_TRUE(app->payloads_of("volume").empty());
}

TEST_F(AudioTest, unreadable_speaker_is_unavailable) {
  audio.speaker->fail_reads = true;
  audio.microphone.reset();
  start();
  run();
  run(level(0.9f));
  EXPECT_TRUE(app->payloads_of("volume").empty());  // equal to the initial state
  audio.speaker->fail_reads = false;
  // The first successful read turns `available` on, and that change alone is enough for an event.
  run();
  EXPECT_EQ(app->payloads_of("volume").size(), 1u);
}

TEST_F(AudioTest, follows_a_new_default_device_after_three_seconds) {
  start();
  run();
  auto headphones = std::make_shared<FakeAudioDevice>();
  headphones->level = 0.1f;
  headphones->muted = true;
  audio.speaker = headphones;
  while (now < Clock::TimePoint{} + kAudioReopen) run();
  // 25 passes of 120 ms bring the time to exactly 3000 ms, which is not yet past the limit, so the
  // worker still reads the old device. The next pass, at 3120 ms, opens the headphones.
  EXPECT_EQ(audio.opens, 1);
  EXPECT_EQ(app->payloads_of("volume").size(), 1u);
  run();
  EXPECT_EQ(audio.opens, 2);
  auto sent = app->payloads_of("volume");
  ASSERT_EQ(sent.size(), 2u);
  // The level is a float widened to a double, so 0.1f is written with the digits of its exact
  // float value.
  EXPECT_EQ(sent[1], R"({"available":true,"has_mic":true,"level":0.10000000149011612,"mic_muted":false,"muted":true})");
}

}  // namespace
}  // namespace zarvel
