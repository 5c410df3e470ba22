// The audio worker: owns the volume controls of the default speaker and
// microphone, applies the volume and mute commands from the front end in
// the order they were sent, and sends the cached event "volume" whenever
// the state of either changes. The controls are opened again every 3 s so
// that a new default device is followed.
//
// Threads: `audio_pass` and `AudioWorker` run on the worker's own thread;
// commands reach it only through the channel behind `AUDIO_COMMAND_TX`.
#pragma once

#include <chrono>
#include <optional>

#include "core/channel.h"
#include "core/state.h"
#include "platform/audio_endpoints.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/services.h"

namespace zarvel {

struct VolumeState {
  bool available = false;
  float level = 0.0f;
  bool muted = false;
  bool has_mic = false;
  bool mic_muted = false;
};

// Equal when every field is; a NaN level never equals anything.
bool same_volume_state(const VolumeState& a, const VolumeState& b);

Json volume_state_json(const VolumeState& state);

VolumeState read_endpoint_volumes(EndpointVolume* speaker, EndpointVolume* microphone);

// Applies one command to the controls, given the state read just before.
// A level that is not a number is dropped; any other is clamped to 0..1.
void apply_audio_command(const AudioCommand& command, const VolumeState& before, EndpointVolume* speaker,
                         EndpointVolume* microphone);

inline constexpr std::chrono::milliseconds kAudioPoll{120};
inline constexpr std::chrono::seconds kAudioReopen{3};

struct AudioWorker {
  OpenedEndpoints endpoints;
  Clock::TimePoint opened_at{};
  VolumeState last;  // the initial state, never sent
};

AudioWorker start_audio_worker(AudioEndpoints& audio, Clock::TimePoint now);

// Everything after the wait: the command (if one came) is applied, the
// controls are reopened when due, and "volume" goes out on change.
void audio_pass(AudioWorker& worker, const std::optional<AudioCommand>& command, AudioEndpoints& audio,
                Clock::TimePoint now, const AppHandlePtr& app);

// Runs until the sending end of `commands` is gone.
void audio_loop(const PlatformServices& env, AppHandlePtr app, Receiver<AudioCommand> commands);

}  // namespace zarvel
