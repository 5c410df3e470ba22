// The media worker: the host's one view of what is playing. Each pass picks
// one media session, turns its metadata, timeline and playback status into
// a `MediaState`, pushes it as the cached event "media" when anything in it
// changed, and runs one step of the artwork state machine behind the cached
// event "media-art". Playback commands from `media_cmd` arrive through
// `MEDIA_COMMAND_TX` and are carried out at the start of a pass.
//
// Threads: `media_thread_body` runs on the worker's own thread for the life
// of the process; a `MediaWorker` and the sessions it reads belong to that
// thread. The free functions are pure and safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/state.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/media_sessions.h"
#include "platform/services.h"

namespace zarvel {

// The payload of "media". The empty state (all defaults) is also the state
// the worker starts from, so nothing playing at start emits no "media".
struct MediaState {
  bool has = false;
  std::string title;
  std::string artist;  // the album artist when the artist is empty
  std::string album;
  std::string app;
  bool playing = false;
  double pos_ms = 0;
  double dur_ms = 0;
  double updated_ms = 0;
  std::string key;  // title|artist|app
  bool operator==(const MediaState&) const = default;
};

Json media_state_json(const MediaState& state);

// The display name of the app behind a session: a known player's name when
// the id contains it, else the id's last "!"-part without ".exe", its first
// character upper-cased.
std::string media_app_display_name(std::string_view source_app_id);

// Milliseconds from `from` to `to` (microseconds), never below 0; an
// unreadable time counts as 0.
double media_span_ms(std::optional<int64_t> from, std::optional<int64_t> to);

// A seek target in milliseconds as microseconds: truncated toward zero,
// saturated at the 64-bit range, NaN as 0.
int64_t media_seek_target_us(double ms);

// The session to show and to command: the current one while it plays, else
// the first playing one of the list, else the current one, else the first
// of the list.
std::optional<MediaSessionId> pick_media_session(MediaSessions& sessions);
bool session_is_playing(MediaSessions& sessions, const MediaSessionId& id);

// The state as it reads now; the empty state when nothing can be shown.
// `art_address`, when given, gets the shown session's artwork address
// (empty when it has none).
MediaState read_media_state(MediaSessions& sessions, std::string* art_address = nullptr);

inline constexpr uint64_t kMediaArtByteLimit = 10'000'000;
// "data:<sniffed type>;base64,..." of the picked session's artwork, or
// nothing when there is none, it is empty, over the limit or no image.
std::optional<std::string> fetch_media_art(MediaSessions& sessions);

inline constexpr std::chrono::milliseconds kMediaPassWait{400};
// A picture that is not ready when its track or address appears is fetched
// again for this long, at most once per pass wait: players publish the
// artwork a moment after the track, and commands add passes.
inline constexpr std::chrono::seconds kMediaArtRetryFor{5};

// What the worker keeps between passes.
struct MediaWorker {
  MediaState last;
  std::string art_key;
  std::string art_address;  // the session's artwork address when `art_key`'s picture was asked for
  enum class Art { kTrying, kSettled, kCleared } art = Art::kSettled;
  Clock::TimePoint art_retry_until{};  // kTrying: the last time to try
  Clock::TimePoint art_next_try{};
};
inline constexpr std::chrono::seconds kMediaManagerRetry{5};

// One pass at `now`: the command (if one arrived), then the state and the
// artwork.
void media_pass(MediaWorker& worker, MediaSessions& sessions, const AppHandlePtr& app,
                const std::optional<MediaCommand>& command, Clock::TimePoint now);

// Reaches the session manager (retrying every 5 s, with a log line per
// failure), then passes until every sender of `commands` is gone.
void media_session_loop(Receiver<MediaCommand>& commands, const AppHandlePtr& app, MediaSessions& sessions,
                        Clock& clock);

// The thread body that setup starts, on `env`'s media sessions and clock.
void media_thread_body(const PlatformServices& env, AppHandlePtr app, Receiver<MediaCommand> commands);

}  // namespace zarvel
