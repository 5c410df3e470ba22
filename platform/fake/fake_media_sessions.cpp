/*
 * Answers media session calls from fields the test sets. A read by id fails in one of two ways:
 * the id has no entry in by_id, or the entry lacks the value asked for. The list and the current
 * session are scripted apart from by_id, so a test can name a session that is already gone.
 */
#include "platform/fake/fake_media_sessions.h"

namespace zarvel {
namespace {
Error gone(const MediaSessionId& id) { return Error{"fake: no session " + id}; }
Error unreadable(const char* what) { return Error{std::string("fake: ") + what + " unreadable"}; }
}  // namespace

FakeMediaSession& FakeMediaSessions::add(const MediaSessionId& id) {
  // Adding an id twice lists it twice but returns the same session with its script intact. The
  // reference stays valid as further sessions are added, since map entries don't move.
  order.push_back(id);
  return by_id[id];
}

FakeMediaSession* FakeMediaSessions::find(const MediaSessionId& id) {
  // Looks up without inserting; by_id[id] would create a default session for an unknown id.
  auto it = by_id.find(id);
  return it == by_id.end() ? nullptr : &it->second;
}

Status FakeMediaSessions::open() {
  if (open_failures > 0) {
    --open_failures;
    return Error{"fake: no session manager"};
  }
  return Status::Ok();
}

Result<std::optional<MediaSessionId>> FakeMediaSessions::current_session() {
  if (current_fails) return unreadable("current session");
  return current;
}

Result<std::vector<MediaSessionId>> FakeMediaSessions::sessions() {
  if (list_fails) return unreadable("session list");
  return order;
}

Result<std::string> FakeMediaSessions::source_app_id(const MediaSessionId& id) {
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  if (!s->app_id) return unreadable("app id");
  return *s->app_id;
}

Result<MediaProperties> FakeMediaSessions::properties(const MediaSessionId& id) {
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  if (!s->properties) return unreadable("properties");
  return *s->properties;
}

Result<MediaTimeline> FakeMediaSessions::timeline(const MediaSessionId& id) {
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  if (!s->timeline) return unreadable("timeline");
  return *s->timeline;
}

Result<MediaPlayback> FakeMediaSessions::playback(const MediaSessionId& id) {
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  if (!s->playback) return unreadable("playback");
  return *s->playback;
}

Status FakeMediaSessions::command(const MediaSessionId& id, const MediaSessionCommand& command) {
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  // A refused command returns before the record, so `sent` holds accepted commands only.
  if (s->command_fails) return Error{"fake: the player refused"};
  sent.push_back({id, command});
  return Status::Ok();
}

Result<MediaArtwork> FakeMediaSessions::read_artwork(const MediaSessionId& id, uint64_t byte_limit) {
  ++artwork_reads;
  FakeMediaSession* s = find(id);
  if (!s) return gone(id);
  if (!s->artwork) return Error{"fake: no artwork"};
  MediaArtwork art;
  art.bytes = *s->artwork;
  // Too much artwork is cut, not refused: 10 bytes with a limit of 4 give the first 4 and
  // `exceeded`, while exactly 4 bytes count as complete.
  if (art.bytes.size() > byte_limit) {
    art.bytes.resize(byte_limit);
    art.exceeded = true;
  }
  return art;
}

}  // namespace zarvel
