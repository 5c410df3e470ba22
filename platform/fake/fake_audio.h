// A scripted sound server for tests: two devices whose level and mute the
// test sets and reads, per-call failure switches, and the sets recorded in
// order. The controls it hands out point at the device that was the default
// when they were opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_endpoints.h"

namespace zarvel {

struct FakeAudioDevice {
  float level = 0.5f;
  bool muted = false;
  bool fail_reads = false;
  std::vector<std::string> sets;  // "level 0.5", "mute 1"
};

class FakeEndpointVolume : public EndpointVolume {
 public:
  explicit FakeEndpointVolume(std::shared_ptr<FakeAudioDevice> device) : device_(std::move(device)) {}
  Result<float> level() override {
    if (device_->fail_reads) return Error{"read failed"};
    return device_->level;
  }
  Result<bool> muted() override {
    if (device_->fail_reads) return Error{"read failed"};
    return device_->muted;
  }
  Status set_level(float level) override {
    device_->sets.push_back("level " + std::to_string(level));
    device_->level = level;
    return Status::Ok();
  }
  Status set_muted(bool muted) override {
    device_->sets.push_back(std::string("mute ") + (muted ? "1" : "0"));
    device_->muted = muted;
    return Status::Ok();
  }

 private:
  std::shared_ptr<FakeAudioDevice> device_;
};

class FakeAudioEndpoints : public AudioEndpoints {
 public:
  std::shared_ptr<FakeAudioDevice> speaker = std::make_shared<FakeAudioDevice>();
  std::shared_ptr<FakeAudioDevice> microphone = std::make_shared<FakeAudioDevice>();
  int opens = 0;

  OpenedEndpoints open_default_endpoints() override {
    ++opens;
    OpenedEndpoints out;
    if (speaker) out.speaker = std::make_unique<FakeEndpointVolume>(speaker);
    if (microphone) out.microphone = std::make_unique<FakeEndpointVolume>(microphone);
    return out;
  }
};

}  // namespace zarvel
