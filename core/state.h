// Process-wide state that commands write and worker threads read: the two
// command channels to the media and audio workers and the plain flags.
//
// Threads: everything here is safe from any thread. The flags are atomics
// written with plain stores; no ordering with other data is needed. Each
// channel slot has a lock of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/channel.h"

namespace zarvel {

// One message to the audio worker.
struct AudioCommand {
  enum class Kind { kSetLevel, kToggleMute, kToggleMicMute };
  Kind kind = Kind::kSetLevel;
  // Only for kSetLevel: as the front end sent it, not clamped (the worker
  // clamps to 0..1).
  float level = 0.0f;
  bool operator==(const AudioCommand&) const = default;
};

enum class MediaAction { kPlayPause, kNext, kPrev, kSeek };

// One message to the media worker. `value` is the seek target in
// milliseconds; unused by the other actions.
struct MediaCommand {
  MediaAction action = MediaAction::kPlayPause;
  double value = 0.0;
  bool operator==(const MediaCommand&) const = default;
};

// Filled once by setup; empty before it, and then sends are dropped.
extern SenderSlot<AudioCommand> AUDIO_COMMAND_TX;
extern SenderSlot<MediaCommand> MEDIA_COMMAND_TX;

// The system sampler collects graphics and temperature readings only while set.
extern std::atomic<bool> SYS_DETAIL;
// The system sampler keeps the window in the topmost band while set.
extern std::atomic<bool> ALWAYS_ON_TOP;
// The pointer poller keeps the window clickable for a drag from the page
// while set, and clears it itself.
extern std::atomic<bool> DRAG_CAPTURE;
// Whether the app hotkeys (Ctrl+Alt+digit) are wanted; the hotkey thread
// reads it once its queue exists and is woken for every later change.
extern std::atomic<bool> APP_HOTKEYS;
// Whether the audio worker's last pass found a microphone; `mic_mute`
// answers that there is none while clear.
extern std::atomic<bool> MIC_PRESENT;

}  // namespace zarvel
