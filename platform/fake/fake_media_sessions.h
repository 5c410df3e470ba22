// Media sessions for tests: sessions scripted by id, each read failing on
// request, and a record of every command.
//
// Not thread-safe: the test thread drives the worker's pass itself.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/media_sessions.h"

namespace zarvel {

struct FakeMediaSession {
  std::optional<std::string> app_id = std::string("Spotify.exe");  // nothing: unreadable
  std::optional<MediaProperties> properties = MediaProperties{};    // nothing: unavailable
  std::optional<MediaTimeline> timeline = MediaTimeline{};          // nothing: unavailable
  std::optional<MediaPlayback> playback = MediaPlayback::kPaused;   // nothing: unreadable
  std::optional<std::vector<uint8_t>> artwork;                      // nothing: no artwork
  bool command_fails = false;
};

class FakeMediaSessions : public MediaSessions {
 public:
  int open_failures = 0;  // the first this many opens fail
  std::optional<MediaSessionId> current;
  bool current_fails = false;
  std::vector<MediaSessionId> order;  // the list, in order
  bool list_fails = false;
  std::map<MediaSessionId, FakeMediaSession> by_id;

  struct Sent {
    MediaSessionId id;
    MediaSessionCommand command;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  int artwork_reads = 0;

  // Adds a session at the end of the list.
  FakeMediaSession& add(const MediaSessionId& id);

  Status open() override;
  Result<std::optional<MediaSessionId>> current_session() override;
  Result<std::vector<MediaSessionId>> sessions() override;
  Result<std::string> source_app_id(const MediaSessionId& id) override;
  Result<MediaProperties> properties(const MediaSessionId& id) override;
  Result<MediaTimeline> timeline(const MediaSessionId& id) override;
  Result<MediaPlayback> playback(const MediaSessionId& id) override;
  Status command(const MediaSessionId& id, const MediaSessionCommand& command) override;
  Result<MediaArtwork> read_artwork(const MediaSessionId& id, uint64_t byte_limit) override;

 private:
  FakeMediaSession* find(const MediaSessionId& id);
};

}  // namespace zarvel
