// The media sessions of this machine: the players that tell the desktop
// what they play (MPRIS on Linux), with their metadata, timeline, playback
// status and artwork, and the four playback commands.
//
// A session is named by an id that stays valid as long as its player runs;
// every call on an id that is gone fails. Times are microseconds.
//
// Threads: used by the media worker's thread only. The Linux implementation
// (platform/linux/mpris_media_sessions.cpp) talks to the session bus; the
// fake (platform/fake/fake_media_sessions.h) serves the tests.
//
// Return convention: a failed read or call is an `Error` with the system's
// text; the caller decides what a failure means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

using MediaSessionId = std::string;

// Each field is nothing when it cannot be read.
struct MediaProperties {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album_artist;
  std::optional<std::string> album;
  // Where the player publishes its artwork (a URL); it may come after the
  // rest of a track's metadata.
  std::optional<std::string> art_address;
};

// Each field is nothing when it cannot be read. `last_updated_epoch_us` is
// the wall-clock time (Unix epoch) at which the player last set its
// position; it lets the page advance the position on its own in between.
struct MediaTimeline {
  std::optional<int64_t> start_us;
  std::optional<int64_t> end_us;
  std::optional<int64_t> position_us;
  std::optional<int64_t> last_updated_epoch_us;
};

enum class MediaPlayback { kStopped, kPaused, kPlaying };

enum class MediaSessionCommandKind { kTogglePlayPause, kSkipNext, kSkipPrevious, kSeek };

struct MediaSessionCommand {
  MediaSessionCommandKind kind = MediaSessionCommandKind::kTogglePlayPause;
  int64_t position_us = 0;  // kSeek only: the target from the track's start
  bool operator==(const MediaSessionCommand&) const = default;
};

// A session's artwork bytes, read up to a limit.
struct MediaArtwork {
  std::vector<uint8_t> bytes;  // empty when the artwork is empty
  bool exceeded = false;       // more than the limit was there (bytes are cut)
};

class MediaSessions {
 public:
  virtual ~MediaSessions() = default;
  // Reaches the system's session manager; fails with the system's text.
  virtual Status open() = 0;
  // The session the desktop considers current (the one last seen playing);
  // nothing when there is none.
  virtual Result<std::optional<MediaSessionId>> current_session() = 0;
  // Every session, in the system's order.
  virtual Result<std::vector<MediaSessionId>> sessions() = 0;
  // Names the player that owns the session (its desktop identity).
  virtual Result<std::string> source_app_id(const MediaSessionId& id) = 0;
  virtual Result<MediaProperties> properties(const MediaSessionId& id) = 0;
  virtual Result<MediaTimeline> timeline(const MediaSessionId& id) = 0;
  virtual Result<MediaPlayback> playback(const MediaSessionId& id) = 0;
  // Asks the player; success means it was asked, not that it obeyed.
  virtual Status command(const MediaSessionId& id, const MediaSessionCommand& command) = 0;
  // Fails when the session has no artwork or it cannot be read.
  virtual Result<MediaArtwork> read_artwork(const MediaSessionId& id, uint64_t byte_limit) = 0;
};

}  // namespace zarvel
