/*
 * Publishes the state and artwork of one chosen media player and carries out playback commands.
 * media_session_loop opens the session manager, then waits for a command or a timeout and runs
 * media_pass, which sends the command, reads a fresh state, emits it if it changed and ends with
 * art_step. Commands, state and artwork each choose their session anew through pick_media_session,
 * so no session id is kept between passes. MediaWorker, local to the loop, holds the last state
 * emitted and how far the artwork attempts have got.
 */
#include "monitors/media.h"

#include <cmath>
#include <limits>

#include "core/event_cache.h"
#include "core/imaging.h"
#include "core/log.h"
#include "platform/json.h"
#include "platform/services.h"
#include "platform/text_case.h"

namespace zarvel {
namespace {

struct AppNameRow {
  // Must be lower-case, since it is searched for in the lower-cased id.
  const char* contained;
  const char* name;
};

// Tried in order against the lower-cased id; the first contained text wins.
constexpr AppNameRow kMediaAppNames[] = {
    {"spotify", "Spotify"},   {"msedge", "Microsoft Edge"}, {"chrome", "Google Chrome"},
    {"firefox", "Firefox"},   {"opera", "Opera"},           {"brave", "Brave"},
    {"zunemusic", "Media Player"}, {"applemusic", "Apple Music"}, {"vlc", "VLC"},
    {"youtube", "YouTube Music"},  {"deezer", "Deezer"},        {"tidal", "TIDAL"},
};

std::string field_or_empty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

void emit_media_art(const AppHandlePtr& app, const std::string& key, const std::optional<std::string>& url) {
  emit_cached(app, "media-art", Json{{"key", key}, {"url", url ? Json(*url) : Json(nullptr)}});
}

MediaSessionCommand session_command(const MediaCommand& command) {
  switch (command.action) {
    case MediaAction::kPlayPause: return {MediaSessionCommandKind::kTogglePlayPause, 0};
    case MediaAction::kNext: return {MediaSessionCommandKind::kSkipNext, 0};
    case MediaAction::kPrev: return {MediaSessionCommandKind::kSkipPrevious, 0};
    case MediaAction::kSeek: return {MediaSessionCommandKind::kSeek, media_seek_target_us(command.value)};
  }
  return {};
}

void run_command(MediaSessions& sessions, const MediaCommand& command) {
  std::optional<MediaSessionId> id = pick_media_session(sessions);
  if (!id) return;  // nothing to command: dropped
  Status done = sessions.command(*id, session_command(command));
  if (!done.ok()) append_log_line("media command failed: " + done.error());
}

// A new track or a new artwork address answers at once (null while the
// picture is not ready); later attempts speak only when they bring it.
void art_step(MediaWorker& w, MediaSessions& sessions, const AppHandlePtr& app, const MediaState& state,
              const std::string& address, Clock::TimePoint now) {
  using Art = MediaWorker::Art;
  // A failed first attempt emits null, which replaces the previous track's picture; a failed later
  // one stays silent. The next try is timed from this pass, so extra passes caused by commands do
  // not fetch sooner.
  auto attempt = [&](bool first) {
    std::optional<std::string> url = fetch_media_art(sessions);
    if (url || first) emit_media_art(app, w.art_key, url);
    w.art_next_try = now + kMediaPassWait;
    w.art = url ? Art::kSettled : Art::kTrying;
  };
  auto clear = [&] {
    emit_media_art(app, "", std::nullopt);
    w.art = Art::kCleared;
  };
  // The address is compared as well as the key, because it can arrive late or change while the
  // track stays the same.
  if (state.key != w.art_key || address != w.art_address) {
    w.art_key = state.key;
    w.art_address = address;
    if (state.has) {
      w.art_retry_until = now + kMediaArtRetryFor;
      attempt(true);
    } else if (w.art != Art::kCleared) {
      clear();
    }
  } else if (state.has && w.art == Art::kTrying) {
    // The deadline comes before the try time, so a pass 5 s or more after the first attempt gives
    // up without fetching. With passes 400 ms apart, tries fall at 0, 400 and so on up to 4800 ms.
    if (now >= w.art_retry_until) {
      w.art = Art::kSettled;
    } else if (now >= w.art_next_try) {
      attempt(false);
    }
  } else if (!state.has && w.art != Art::kCleared) {
    // Reached on the first pass when nothing plays: key and address equal the worker's empty ones,
    // but art starts as kSettled, so one clearing event goes out.
    clear();
  }
}

}  // namespace

Json media_state_json(const MediaState& s) {
  return Json{{"has", s.has},         {"title", s.title},     {"artist", s.artist},   {"album", s.album},
              {"app", s.app},         {"playing", s.playing}, {"pos_ms", s.pos_ms},   {"dur_ms", s.dur_ms},
              {"updated_ms", s.updated_ms}, {"key", s.key}};
}

std::string media_app_display_name(std::string_view source_app_id) {
  const std::string lower = unicode_lower(source_app_id);
  for (const AppNameRow& row : kMediaAppNames) {
    if (lower.find(row.contained) != std::string::npos) return row.name;
  }
  // For ids no row matches: "Acme.Player_x!app.EXE" is cut to "app.EXE", then "app", and shown as
  // "App".
  std::string_view part = source_app_id;
  if (size_t bang = part.rfind('!'); bang != std::string_view::npos) part = part.substr(bang + 1);
  if (ends_with_ignoring_ascii_case(part, ".exe")) part.remove_suffix(4);
  if (part.empty()) return "";
  return unicode_upper_first(part);
}

double media_span_ms(std::optional<int64_t> from, std::optional<int64_t> to) {
  // Wide enough that no two 64-bit times overflow their difference.
  const __int128 span = static_cast<__int128>(to.value_or(0)) - from.value_or(0);
  if (span <= 0) return 0;
  return static_cast<double>(span) / 1000.0;
}

int64_t media_seek_target_us(double ms) {
  // NaN has to go first: it would fail both limit checks below and reach a cast that is undefined
  // for it.
  if (std::isnan(ms)) return 0;
  const double us = std::trunc(ms * 1000.0);
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (us >= kLimit) return std::numeric_limits<int64_t>::max();
  // The check is strict because -2^63 itself fits in 64 bits, while +2^63 does not.
  if (us < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(us);
}

bool session_is_playing(MediaSessions& sessions, const MediaSessionId& id) {
  Result<MediaPlayback> playback = sessions.playback(id);
  return playback.ok() && playback.value() == MediaPlayback::kPlaying;
}

std::optional<MediaSessionId> pick_media_session(MediaSessions& sessions) {
  Result<std::optional<MediaSessionId>> current = sessions.current_session();
  // A failed query counts as no current session, so the list can still supply one.
  std::optional<MediaSessionId> now = current.ok() ? current.value() : std::nullopt;
  if (now && session_is_playing(sessions, *now)) return now;
  std::optional<MediaSessionId> first;
  if (Result<std::vector<MediaSessionId>> all = sessions.sessions(); all.ok()) {
    for (const MediaSessionId& id : all.value()) {
      if (!first) first = id;
      if (session_is_playing(sessions, id)) return id;
    }
  }
  return now ? now : first;
}

MediaState read_media_state(MediaSessions& sessions, std::string* art_address) {
  // Cleared first, so the early returns do not leave the caller with an old address.
  if (art_address) art_address->clear();
  std::optional<MediaSessionId> id = pick_media_session(sessions);
  if (!id) return {};
  const std::string source = sessions.source_app_id(*id).value_or(std::string());
  Result<MediaProperties> props = sessions.properties(*id);
  if (!props.ok()) return {};  // as if nothing played

  MediaState s;
  s.title = field_or_empty(props.value().title);
  s.artist = field_or_empty(props.value().artist);
  // Must come before has and key are built, so that a track with only an album artist counts as
  // having one in both.
  if (s.artist.empty()) s.artist = field_or_empty(props.value().album_artist);
  s.album = field_or_empty(props.value().album);
  if (art_address) *art_address = field_or_empty(props.value().art_address);
  if (Result<MediaTimeline> t = sessions.timeline(*id); t.ok()) {
    const MediaTimeline& tl = t.value();
    s.pos_ms = media_span_ms(tl.start_us, tl.position_us);
    s.dur_ms = media_span_ms(tl.start_us, tl.end_us);
    s.updated_ms = media_span_ms(0, tl.last_updated_epoch_us);
  }
  s.app = media_app_display_name(source);
  s.has = !s.title.empty() || !s.artist.empty();
  // Position and playing status stay out of the key; otherwise a moving position would look like a
  // new track and restart the artwork.
  s.key = s.title + "|" + s.artist + "|" + s.app;
  s.playing = session_is_playing(sessions, *id);
  return s;
}

std::optional<std::string> fetch_media_art(MediaSessions& sessions) {
  std::optional<MediaSessionId> id = pick_media_session(sessions);
  if (!id) return std::nullopt;
  Result<MediaArtwork> art = sessions.read_artwork(*id, kMediaArtByteLimit);
  if (!art.ok() || art.value().exceeded || art.value().bytes.empty()) return std::nullopt;
  const std::vector<uint8_t>& bytes = art.value().bytes;
  // Checked here too, so the limit holds even if the source returned more without setting
  // exceeded.
  if (bytes.size() > kMediaArtByteLimit) return std::nullopt;
  // The player's own word on the type is not trusted: a data URL typed from
  // the bytes can only ever be one of the plain image kinds, and bytes of
  // none are no picture.
  std::optional<std::string> mime = sniff_image_mime(bytes);
  if (!mime) return std::nullopt;
  return data_url(*mime, bytes);
}

void media_pass(MediaWorker& w, MediaSessions& sessions, const AppHandlePtr& app,
                const std::optional<MediaCommand>& command, Clock::TimePoint now) {
  // Runs before the state is read, so this same pass can already show the command's effect.
  if (command) run_command(sessions, *command);
  std::string art_address;
  MediaState state = read_media_state(sessions, &art_address);
  if (state != w.last) {
    emit_cached(app, "media", media_state_json(state));
    w.last = state;
  }
  // Comes after "media", so a new track is announced before its artwork.
  art_step(w, sessions, app, state, art_address, now);
}

void media_session_loop(Receiver<MediaCommand>& commands, const AppHandlePtr& app, MediaSessions& sessions,
                        Clock& clock) {
  // No command is received until opening succeeds; those sent meanwhile wait in the channel.
  for (;;) {
    Status opened = sessions.open();
    if (opened.ok()) break;
    append_log_line("media: session manager unavailable: " + opened.error());
    clock.sleep(kMediaManagerRetry);
  }
  MediaWorker worker;
  for (;;) {
    std::optional<MediaCommand> command = commands.recv_timeout(kMediaPassWait);
    // A timeout alone leads to an ordinary pass. Testing for a command first means that one queued
    // before the last sender went is still carried out.
    if (!command && commands.disconnected()) return;
    media_pass(worker, sessions, app, command, clock.now());
  }
}

void media_thread_body(const PlatformServices& env, AppHandlePtr app, Receiver<MediaCommand> commands) {
  media_session_loop(commands, app, *env.media, *env.clock);
}

}  // namespace zarvel
