/*
 * Runs the commands that are answered before the handler returns. Each handler checks its
 * arguments, rejects on the first bad one, and otherwise acts and replies. Audio and media
 * requests go into process-wide channels without waiting for the receiver, so their null reply
 * means the request was taken, not that it was carried out. The clipboard write does report its
 * own failure.
 */
#include "app/inline_commands.h"

#include <limits>

#include "core/command_args.h"
#include "core/event_cache.h"
#include "core/state.h"
#include "core/win.h"
#include "desk/clipboard.h"
#include "platform/json.h"
#include "platform/services.h"

namespace zarvel {
namespace {

void reply_null(const Invoke& invoke) { invoke.resolve(Json(nullptr)); }

// The nearest 32-bit float with the sign kept; beyond the float range that
// is an infinity (a plain cast would be undefined there).
float to_f32(double value) {
  // 1e300 becomes infinity. -0.0 passes both tests and keeps its sign in the cast.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The "application handle" argument: null when the framework has none.
bool require_app(const Invoke& invoke) {
  if (invoke.app()) return true;
  invoke.reject(missing_app_error(invoke));
  return false;
}

}  // namespace

void mic_mute(const PlatformServices& env, const Invoke& invoke) {
  // Tested before the send, so without a microphone no toggle is queued for later.
  if (!MIC_PRESENT.load()) return invoke.reject(kNoMicrophoneError);
  AUDIO_COMMAND_TX.send({AudioCommand::Kind::kToggleMicMute, 0.0f});
  reply_null(invoke);
}

void volume_mute(const PlatformServices& env, const Invoke& invoke) {
  AUDIO_COMMAND_TX.send({AudioCommand::Kind::kToggleMute, 0.0f});
  reply_null(invoke);
}

void volume_set(const PlatformServices& env, const Invoke& invoke) {
  auto level = arg_number(invoke, "level");
  if (!level.ok()) return invoke.reject(level.error());
  // The level is passed on without clamping: 1.7 is sent as 1.7.
  AUDIO_COMMAND_TX.send({AudioCommand::Kind::kSetLevel, to_f32(level.value())});
  reply_null(invoke);
}

void media_cmd(const PlatformServices& env, const Invoke& invoke) {
  auto action = arg_text(invoke, "action");
  if (!action.ok()) return invoke.reject(action.error());
  // Read before the action is looked at, so a value of the wrong kind is refused for every action,
  // even those that ignore it.
  auto value = arg_optional_number(invoke, "value");
  if (!value.ok()) return invoke.reject(value.error());
  const std::string& a = action.value();
  MediaCommand command;
  if (a == "play_pause") {
    command.action = MediaAction::kPlayPause;
  } else if (a == "next") {
    command.action = MediaAction::kNext;
  } else if (a == "prev") {
    command.action = MediaAction::kPrev;
  } else if (a == "seek") {
    command.action = MediaAction::kSeek;
    // A seek without a value, or with null, goes to 0.
    command.value = value.value().value_or(0.0);
  } else {
    return reply_null(invoke);  // unknown actions are ignored
  }
  MEDIA_COMMAND_TX.send(command);
  reply_null(invoke);
}

void clip_set(const PlatformServices& env, const Invoke& invoke) {
  auto text = arg_text(invoke, "text");
  if (!text.ok()) return invoke.reject(text.error());
  // The clipboard's text ends at the first NUL for every reader: refused
  // whole rather than cut.
  if (text.value().find('\0') != std::string::npos) return invoke.reject(kClipTextNulError);
  Status written = env.clipboard->write_text(text.value());
  if (!written.ok()) return invoke.reject(written.error());
  reply_null(invoke);
}

void clip_forget(const PlatformServices& env, const Invoke& invoke) {
  auto id = arg_optional_whole(invoke, "id", 0, kU32Max);
  if (!id.ok()) return invoke.reject(id.error());
  std::optional<uint32_t> which;
  // An absent or null id leaves this empty, which forgets every image; an id of 0 is still one
  // particular id.
  if (id.value()) which = static_cast<uint32_t>(*id.value());
  forget_clip_images(which);
  reply_null(invoke);
}

void app_ready(const PlatformServices& env, const Invoke& invoke) {
  if (!require_app(invoke)) return;
  // The replay comes before the reply, so the cached events are emitted by the time the command is
  // answered.
  replay_event_cache(invoke.app());
  reply_null(invoke);
}
}  // namespace zarvel
