/*
 * Each pass of the worker applies at most one command, reopens the default devices when they are
 * due, reads their state and sends "volume" if it differs from the last state sent. The wait for a
 * command doubles as the polling interval, so changes made outside the program are noticed too.
 * The worker's state is passed from pass to pass and the time is handed in, which lets a pass run
 * without the loop.
 */
#include "monitors/audio.h"

#include <algorithm>
#include <cmath>

#include "core/event_cache.h"
#include "platform/json.h"
#include "platform/services.h"

namespace zarvel {

bool same_volume_state(const VolumeState& a, const VolumeState& b) {
  return a.available == b.available && a.level == b.level && a.muted == b.muted && a.has_mic == b.has_mic &&
         a.mic_muted == b.mic_muted;
}

// JSON has no NaN or infinity, so such a level goes out as null.
Json volume_state_json(const VolumeState& s) {
  const double level = s.level;
  return Json{{"available", s.available},
              {"level", std::isfinite(level) ? Json(level) : Json(nullptr)},
              {"muted", s.muted},
              {"has_mic", s.has_mic},
              {"mic_muted", s.mic_muted}};
}

VolumeState read_endpoint_volumes(EndpointVolume* speaker, EndpointVolume* microphone) {
  VolumeState s;
  if (speaker) {
    auto level = speaker->level();
    auto muted = speaker->muted();
    // Both reads must succeed, or the speaker keeps its defaults and counts as unavailable; a
    // level is never reported without its mute state.
    if (level.ok() && muted.ok()) {
      s.available = true;
      s.level = level.value();
      s.muted = muted.value();
    }
  }
  if (microphone) {
    if (auto muted = microphone->muted(); muted.ok()) {
      s.has_mic = true;
      s.mic_muted = muted.value();
    }
  }
  return s;
}

void apply_audio_command(const AudioCommand& command, const VolumeState& before, EndpointVolume* speaker,
                         EndpointVolume* microphone) {
  switch (command.kind) {
    case AudioCommand::Kind::kSetLevel:
      // A NaN has no place on the scale: it would reach the server as
      // whatever its conversion makes of it.
      if (!speaker || std::isnan(command.level)) return;
      (void)speaker->set_level(std::clamp(command.level, 0.0f, 1.0f));
      // Tests the level as requested, before clamping: 1.7 is set as 1.0 and unmutes, while 0 and
      // -0.2 both end at 0 and leave the mute on.
      if (command.level > 0.0f && before.muted) (void)speaker->set_muted(false);
      return;
    case AudioCommand::Kind::kToggleMute:
      if (speaker) (void)speaker->set_muted(!before.muted);
      return;
    case AudioCommand::Kind::kToggleMicMute:
      if (microphone) (void)microphone->set_muted(!before.mic_muted);
      return;
  }
}

AudioWorker start_audio_worker(AudioEndpoints& audio, Clock::TimePoint now) {
  AudioWorker worker;
  worker.endpoints = audio.open_default_endpoints();
  worker.opened_at = now;
  return worker;
}

void audio_pass(AudioWorker& w, const std::optional<AudioCommand>& command, AudioEndpoints& audio,
                Clock::TimePoint now, const AppHandlePtr& app) {
  if (command) {
    // Read anew rather than taken from `w.last`, because a toggle must flip the present state,
    // which may have changed outside since the last pass.
    VolumeState before = read_endpoint_volumes(w.endpoints.speaker.get(), w.endpoints.microphone.get());
    apply_audio_command(*command, before, w.endpoints.speaker.get(), w.endpoints.microphone.get());
  }
  // Strictly later: at exactly 3 s the old controls stay.
  if (now - w.opened_at > kAudioReopen) {
    w.endpoints = audio.open_default_endpoints();
    w.opened_at = now;
  }
  // Read after the command and the reopening, so the effect of either is sent in this same pass.
  VolumeState current = read_endpoint_volumes(w.endpoints.speaker.get(), w.endpoints.microphone.get());
  MIC_PRESENT.store(current.has_mic);
  if (!same_volume_state(current, w.last)) {
    emit_cached(app, "volume", volume_state_json(current));
    w.last = current;
  }
}

void audio_loop(const PlatformServices& env, AppHandlePtr app, Receiver<AudioCommand> commands) {
  AudioEndpoints& audio = *env.audio;
  Clock& clock = *env.clock;
  AudioWorker worker = start_audio_worker(audio, clock.now());
  for (;;) {
    std::optional<AudioCommand> command = commands.recv_timeout(kAudioPoll);
    // An empty result alone is just a poll that timed out. A command that did arrive is still
    // applied, even if the sender has gone since.
    if (!command && commands.disconnected()) return;
    audio_pass(worker, command, audio, clock.now(), app);
  }
}

}  // namespace zarvel
