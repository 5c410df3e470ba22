// The sound server through the PulseAudio protocol (which PipeWire serves
// too): the default output's and input's volume controls, and the programs
// recording from a real input (the microphone's users).
//
// One connection for the process, run by libpulse's own thread. What the
// server reports is kept in a snapshot that is refreshed only after the
// server announced a change (or after one of our own sets), so the once-a-
// 120-ms reads of the audio worker cost no round trip while nothing changes.
// A lost connection is made again by the next `open_default_endpoints`.
//
// Threads: safe from any thread; every call takes libpulse's loop lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_endpoints.h"
#include "platform/result.h"

namespace zarvel {

class PulseAudio : public AudioEndpoints {
 public:
  PulseAudio();
  ~PulseAudio() override;
  PulseAudio(const PulseAudio&) = delete;
  PulseAudio& operator=(const PulseAudio&) = delete;

  OpenedEndpoints open_default_endpoints() override;

  // Executable paths of the programs with a recording stream on an input
  // that is not another output's monitor; fails without a connection.
  Result<std::vector<std::string>> recording_programs();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zarvel
