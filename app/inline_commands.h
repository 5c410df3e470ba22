// The short command bodies that the dispatcher runs itself: channel sends to
// the media and audio workers, the clipboard text write and the event replay
// (the on/off switches are a table in dispatch.cpp). Each reads its arguments by kind and answers before it
// returns; nothing here waits for another process, the bus or the network.
//
// Threads: called on the event-loop thread (window requests made here run
// directly there).
#pragma once

#include "platform/framework.h"
#include "platform/services.h"

namespace zarvel {

void mic_mute(const PlatformServices& env, const Invoke& invoke);
void volume_mute(const PlatformServices& env, const Invoke& invoke);
void volume_set(const PlatformServices& env, const Invoke& invoke);
void media_cmd(const PlatformServices& env, const Invoke& invoke);
void clip_set(const PlatformServices& env, const Invoke& invoke);
void clip_forget(const PlatformServices& env, const Invoke& invoke);
void app_ready(const PlatformServices& env, const Invoke& invoke);

inline constexpr const char* kNoMicrophoneError = "there is no microphone";
inline constexpr const char* kClipTextNulError = "the text contains a NUL character, which the clipboard cannot hold";

}  // namespace zarvel
