// The short command bodies that the dispatcher runs itself: channel sends to
// the media and audio workers, flag stores, the brightness setter, the
// clipboard text write, opening a link and the event replay. Each reads its arguments by kind and answers before it returns.
//
// Threads: called on the event-loop thread (window requests made here run
// directly there).
#pragma once

#include <string>
#include <string_view>

#include "platform/framework.h"
#include "platform/services.h"

namespace zarvel {

void mic_mute(const PlatformServices& env, const Invoke& invoke);
void volume_mute(const PlatformServices& env, const Invoke& invoke);
void volume_set(const PlatformServices& env, const Invoke& invoke);
void media_cmd(const PlatformServices& env, const Invoke& invoke);
void brightness_set(const PlatformServices& env, const Invoke& invoke);
void sys_detail(const PlatformServices& env, const Invoke& invoke);
void clip_set(const PlatformServices& env, const Invoke& invoke);
void clip_forget(const PlatformServices& env, const Invoke& invoke);
void open_url(const PlatformServices& env, const Invoke& invoke);
void app_ready(const PlatformServices& env, const Invoke& invoke);
void set_app_hotkeys(const PlatformServices& env, const Invoke& invoke);
void set_drag_capture(const PlatformServices& env, const Invoke& invoke);
void set_always_on_top(const PlatformServices& env, const Invoke& invoke);

// The link test of `open_url` on the trimmed text: "https://" in lower case,
// 8 to 2047 bytes, printable ASCII only and none of " < > \ ^ ` { | }.
bool is_openable_https_url(std::string_view url);

inline constexpr const char* kOnlyHttpsError = "only https links can be opened";

}  // namespace zarvel
