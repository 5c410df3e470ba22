/*
 * Presents the media players on the session bus as sessions that can be listed, read and
 * commanded. Player names are cached until a message filter, running on GDBus's thread, raises the
 * shared atomic flag `names_changed_`; the filter touches no other state of the object. Player
 * state is read through player_property(), which answers from a short-lived snapshot of the whole
 * property set. playback() records the player it last saw playing, which current_session() then
 * reports, and timeline() keeps an anchor per player so that successive polls can return a steady
 * position and time pair.
 */
#include "platform/linux/mpris_media_sessions.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/dbus_bus.h"
#include "platform/linux/read_limited.h"

namespace zarvel {
namespace {

constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootIface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerIface = "org.mpris.MediaPlayer2.Player";
// One pass reads the same player several times (the pick, the state, the
// artwork): one GetAll serves them all.
constexpr int64_t kSnapshotUs = 100'000;

// Null and other types give nullopt, so the result of a failed lookup can be passed straight in.
// Object paths are accepted because track ids come in that form.
std::optional<std::string> string_of(GVariant* v) {
  if (v && (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))) {
    return std::string(g_variant_get_string(v, nullptr));
  }
  return std::nullopt;
}

// xesam lists ("as") joined as the desktop shows them.
std::optional<std::string> text_or_list(GVariant* v) {
  if (!v) return std::nullopt;
  if (auto s = string_of(v)) return s;
  if (!g_variant_is_of_type(v, G_VARIANT_TYPE_STRING_ARRAY)) return std::nullopt;
  gsize n = 0;
  // Only the array is allocated; the strings still belong to `v`. That is why g_free releases it,
  // and why `v` must stay alive through the loop. Items "A" and "B" give "A, B", and an empty list
  // gives an empty text rather than nullopt.
  const gchar** items = g_variant_get_strv(v, &n);
  std::string out;
  for (gsize i = 0; i < n; ++i) {
    if (i) out += ", ";
    out += items[i];
  }
  g_free(items);
  return out;
}

// Players send the length as x, t or even i/u/d.
std::optional<int64_t> integer_of(GVariant* v) {
  if (!v) return std::nullopt;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) {
    // A value above the signed range is capped, since a plain cast would turn it negative.
    return static_cast<int64_t>(std::min<guint64>(g_variant_get_uint64(v), INT64_MAX));
  }
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
    double d = g_variant_get_double(v);
    // Converting a double that is not finite or does not fit in int64_t is undefined behaviour.
    // The bound of 9e18 lies just under INT64_MAX, about 9.22e18; anything outside it counts as no
    // value.
    if (std::isfinite(d) && std::fabs(d) < 9e18) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

struct Metadata {
  VariantPtr dict;
  GVariant* get(const char* key) const {
    // The lookup returns a new reference that the caller must release, so use lookup(), which
    // wraps it, rather than this.
    return dict ? g_variant_lookup_value(dict.get(), key, nullptr) : nullptr;
  }
};

// Looks a key up and hands back an owned value.
VariantPtr lookup(const Metadata& m, const char* key) { return VariantPtr(m.get(key)); }

// The arg0namespace key matches names below the given one, so the bus does not send the owner
// changes of unrelated programs for this rule.
constexpr const char* kPlayersChangedRule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "path='/org/freedesktop/DBus',arg0namespace='org.mpris.MediaPlayer2'";

// Runs on GDBus's thread for every message in; only the bus itself can send
// as org.freedesktop.DBus.
GDBusMessage* note_player_change(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  // A filter passes a message on by returning it, and returning null would drop it. Each path here
  // returns it, so other users of the connection still receive their messages.
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
  if (g_strcmp0(g_dbus_message_get_sender(message), "org.freedesktop.DBus") != 0 ||
      g_strcmp0(g_dbus_message_get_member(message), "NameOwnerChanged") != 0) {
    return message;
  }
  GVariant* body = g_dbus_message_get_body(message);
  if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sss)"))) return message;
  const gchar* name = nullptr;
  // The "&s" format borrows the text from the body, so it is not freed and is valid only while the
  // message is.
  g_variant_get_child(body, 0, "&s", &name);
  if (g_str_has_prefix(name, kPrefix)) {
    (*static_cast<std::shared_ptr<std::atomic<bool>>*>(data))->store(true);
  }
  return message;
}

}  // namespace

MprisMediaSessions::MprisMediaSessions(HttpClient& http)
    : http_(http), bus_(std::make_unique<DbusBus>(G_BUS_TYPE_SESSION)) {}

MprisMediaSessions::~MprisMediaSessions() { unwatch_player_names(); }

void MprisMediaSessions::unwatch_player_names() {
  // A null `watched_` means no filter is installed, which makes a second call harmless. The filter
  // goes before the reference, because removing it needs a live connection.
  if (!watched_) return;
  if (filter_id_) g_dbus_connection_remove_filter(watched_, filter_id_);
  g_object_unref(watched_);
  watched_ = nullptr;
  filter_id_ = 0;
}

bool MprisMediaSessions::watch_player_names(GDBusConnection* conn) {
  unwatch_player_names();
  // Holding a reference keeps the address from being reused, so the pointer comparison in
  // player_names() cannot mistake a new connection for this one.
  watched_ = G_DBUS_CONNECTION(g_object_ref(conn));
  using Flag = std::shared_ptr<std::atomic<bool>>;
  // The filter gets its own heap-allocated shared_ptr, released by the destroy callback. It may
  // still be running on GDBus's thread while it is being removed, and its share keeps the flag
  // alive even if this object is gone.
  filter_id_ = g_dbus_connection_add_filter(conn, note_player_change, new Flag(names_changed_),
                                            [](gpointer data) { delete static_cast<Flag*>(data); });
  // The bus takes the rule before it answers a later call of ours, so no
  // change after the next listing can go unseen.
  return bus_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
                    g_variant_new("(s)", kPlayersChangedRule), nullptr)
      .ok();
}

Result<std::vector<MediaSessionId>> MprisMediaSessions::player_names() {
  Result<GDBusConnection*> conn = bus_->connection();
  if (!conn.ok()) return Error{conn.error()};
  // True on the first call and after a reconnect. Names learned over the old connection are
  // dropped; if the match rule is refused, `watching_` stays false and the cache is bypassed, so
  // each call lists again.
  if (conn.value() != watched_) {
    names_.reset();
    watching_ = watch_player_names(conn.value());
  }
  // Cleared before the listing: a change during it is listed next time.
  if (!names_changed_->exchange(false) && watching_ && names_) return *names_;
  auto names = bus_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                          nullptr, "(as)");
  if (!names.ok()) {
    // The flag was cleared before the call, so it is raised again here; otherwise the next call
    // could return the old names as current.
    names_changed_->store(true);
    return Error{names.error()};
  }
  std::vector<MediaSessionId> out;
  GVariantIter* iter = nullptr;
  g_variant_get(names.value().get(), "(as)", &iter);
  const gchar* name = nullptr;
  while (g_variant_iter_next(iter, "&s", &name)) {
    if (g_str_has_prefix(name, kPrefix)) out.emplace_back(name);
  }
  g_variant_iter_free(iter);
  // The bus lists names in no particular order; sorted, the pick is stable.
  std::sort(out.begin(), out.end());
  // Stored sorted, which the binary searches in current_session() and sessions() rely on.
  names_ = out;
  app_ids_.clear();  // a name may now belong to another player
  return out;
}

Status MprisMediaSessions::open() { return bus_->connection().status(); }

Result<VariantPtr> MprisMediaSessions::player_property(const MediaSessionId& id, const char* name) {
  // Taken before the call, so the time spent waiting for the player counts towards the snapshot's
  // age. The monotonic clock keeps changes of the system time out of it.
  const int64_t now = g_get_monotonic_time();
  auto it = snapshots_.find(id);
  // A snapshot taken at 1000000 still serves a read at 1100000; one microsecond later the
  // properties are fetched again.
  if (it == snapshots_.end() || now - it->second.taken_us > kSnapshotUs) {
    auto all = bus_->call(id.c_str(), kPath, "org.freedesktop.DBus.Properties", "GetAll",
                          g_variant_new("(s)", kPlayerIface), "(a{sv})");
    if (!all.ok()) {
      // A player that stops answering must not go on being described by its old snapshot.
      snapshots_.erase(id);
      return Error{all.error()};
    }
    Snapshot snapshot{VariantPtr(g_variant_get_child_value(all.value().get(), 0)), now};
    it = snapshots_.insert_or_assign(id, std::move(snapshot)).first;
  }
  // This is a reference of its own, so the returned value stays valid after the snapshot is
  // replaced or erased.
  GVariant* value = g_variant_lookup_value(it->second.properties.get(), name, nullptr);
  if (!value) return Error{std::string("the player has no ") + name};
  return VariantPtr(value);
}

Result<std::optional<MediaSessionId>> MprisMediaSessions::current_session() {
  // Until playback() has seen a player playing there is nothing to report, and the bus is not
  // asked.
  if (!last_playing_) return std::optional<MediaSessionId>();
  auto names = player_names();
  if (!names.ok()) return Error{names.error()};
  // Only leaving the bus ends a session's claim here; a player that is merely paused or stopped
  // remains the current one.
  if (!std::binary_search(names.value().begin(), names.value().end(), *last_playing_)) {
    anchors_.erase(*last_playing_);
    last_playing_.reset();
  }
  return last_playing_;
}

Result<std::vector<MediaSessionId>> MprisMediaSessions::sessions() {
  auto names = player_names();
  if (!names.ok()) return Error{names.error()};
  std::vector<MediaSessionId> out = std::move(names.value());
  // Prunes state kept for players that have left, so the maps do not grow as players come and go.
  // `app_ids_` needs no pruning, as player_names() clears it with each new listing.
  auto gone = [&](const auto& entry) { return !std::binary_search(out.begin(), out.end(), entry.first); };
  std::erase_if(anchors_, gone);
  std::erase_if(snapshots_, gone);
  return out;
}

// Tries the player's display name, then its desktop entry, skipping empty ones, and falls back to
// the end of the bus name: "org.mpris.MediaPlayer2.player1" gives "player1". The id must therefore
// begin with the prefix, as those from player_names() do.
Result<std::string> MprisMediaSessions::source_app_id(const MediaSessionId& id) {
  if (auto kept = app_ids_.find(id); kept != app_ids_.end()) return kept->second;
  for (const char* property : {"Identity", "DesktopEntry"}) {
    auto v = bus_->get_property(id.c_str(), kPath, kRootIface, property);
    if (v.ok()) {
      if (auto s = string_of(v.value().get()); s && !s->empty()) return app_ids_[id] = *s;
    }
  }
  // Not kept: a player that has not set its name yet may do so later.
  return id.substr(std::string(kPrefix).size());
}

Result<MediaProperties> MprisMediaSessions::properties(const MediaSessionId& id) {
  auto meta = player_property(id, "Metadata");
  if (!meta.ok()) return Error{meta.error()};
  Metadata m{std::move(meta.value())};
  if (!g_variant_is_of_type(m.dict.get(), G_VARIANT_TYPE_VARDICT)) return Error{"metadata is not a dictionary"};
  MediaProperties p;
  // Missing text fields become empty strings, while a missing artwork address stays nullopt.
  p.title = text_or_list(lookup(m, "xesam:title").get()).value_or("");
  p.artist = text_or_list(lookup(m, "xesam:artist").get()).value_or("");
  p.album_artist = text_or_list(lookup(m, "xesam:albumArtist").get()).value_or("");
  p.album = text_or_list(lookup(m, "xesam:album").get()).value_or("");
  p.art_address = string_of(lookup(m, "mpris:artUrl").get());
  return p;
}

Result<MediaPlayback> MprisMediaSessions::playback(const MediaSessionId& id) {
  auto status = player_property(id, "PlaybackStatus");
  if (!status.ok()) return Error{status.error()};
  std::optional<std::string> s = string_of(status.value().get());
  if (!s) return Error{"playback status is not a text"};
  // Reading the status has a side effect: the latest player seen playing becomes the one
  // current_session() returns.
  if (*s == "Playing") {
    last_playing_ = id;
    return MediaPlayback::kPlaying;
  }
  return *s == "Paused" ? MediaPlayback::kPaused : MediaPlayback::kStopped;
}

Result<MediaTimeline> MprisMediaSessions::timeline(const MediaSessionId& id) {
  auto position = player_property(id, "Position");
  auto meta = player_property(id, "Metadata");
  // One of the two is enough for a partial answer: without a position the length is still
  // returned, and without metadata the position is.
  if (!position.ok() && !meta.ok()) return Error{position.error()};
  MediaTimeline t;
  t.start_us = 0;
  std::string track;
  if (meta.ok()) {
    Metadata m{std::move(meta.value())};
    t.end_us = integer_of(lookup(m, "mpris:length").get());
    // Id and title are joined so that a change in either alters the key, which helps with players
    // that reuse one id or send none.
    track = string_of(lookup(m, "mpris:trackid").get()).value_or("") + "\n" +
            text_or_list(lookup(m, "xesam:title").get()).value_or("");
  }
  if (!position.ok()) return t;
  std::optional<int64_t> now_position = integer_of(position.value().get());
  if (!now_position) return t;

  TimelineReading seen;
  seen.position_us = *now_position;
  seen.taken_epoch_us = g_get_real_time();
  seen.track = track;
  if (auto rate = player_property(id, "Rate"); rate.ok()) {
    if (g_variant_is_of_type(rate.value().get(), G_VARIANT_TYPE_DOUBLE)) seen.rate = g_variant_get_double(rate.value().get());
  }
  // Goes through playback(), so polling the timeline also updates `last_playing_`.
  seen.playback = playback(id).value_or(MediaPlayback::kStopped);

  auto it = anchors_.find(id);
  // While a reading fits the anchor, the anchor's older pair is returned unchanged. If an anchor
  // of 10 s taken at time T is judged to continue into a reading of 12 s at T + 2 s, the caller
  // still gets 10 s and T. Otherwise the new reading becomes the anchor.
  const bool keep = it != anchors_.end() && reading_continues_timeline(it->second, seen);
  if (!keep) anchors_[id] = seen;
  const TimelineReading& a = anchors_[id];
  t.position_us = a.position_us;
  t.last_updated_epoch_us = a.taken_epoch_us;
  return t;
}

Status MprisMediaSessions::command(const MediaSessionId& id, const MediaSessionCommand& command) {
  snapshots_.erase(id);  // what follows a command is read afresh
  const char* method = nullptr;
  GVariant* params = nullptr;
  switch (command.kind) {
    case MediaSessionCommandKind::kTogglePlayPause: method = "PlayPause"; break;
    case MediaSessionCommandKind::kSkipNext: method = "Next"; break;
    case MediaSessionCommandKind::kSkipPrevious: method = "Previous"; break;
    case MediaSessionCommandKind::kSeek: {
      // SetPosition needs the track's id; without one, a relative Seek from
      // where the player is now.
      auto meta = player_property(id, "Metadata");
      std::optional<std::string> track;
      if (meta.ok()) {
        VariantPtr value(g_variant_lookup_value(meta.value().get(), "mpris:trackid", nullptr));
        // SetPosition takes an object path, so an id sent as a plain string does not qualify and
        // the relative seek is used instead.
        if (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)) track = string_of(value.get());
      }
      if (track) {
        method = "SetPosition";
        params = g_variant_new("(ox)", track->c_str(), static_cast<gint64>(command.position_us));
      } else {
        // The snapshot was dropped on entry, so this position was fetched during this command and
        // not by an earlier poll.
        auto now = player_property(id, "Position");
        if (!now.ok()) return Error{now.error()};
        std::optional<int64_t> at = integer_of(now.value().get());
        if (!at) return Error{"position is not a number"};
        method = "Seek";
        // Saturating, so an extreme target cannot wrap around.
        __int128 offset = static_cast<__int128>(command.position_us) - *at;
        // A target of 30000000 with the player at 42000000 gives an offset of -12000000. The
        // subtraction is done in 128 bits because two 64-bit values can differ by more than 64
        // bits hold.
        offset = std::clamp<__int128>(offset, INT64_MIN, INT64_MAX);
        params = g_variant_new("(x)", static_cast<gint64>(offset));
      }
      break;
    }
  }
  Status sent = bus_->call(id.c_str(), kPath, kPlayerIface, method, params, nullptr).status();
  // The seek branch may have refilled the snapshot before the command was sent; without this
  // second erase, the next reads could show the state from before it.
  snapshots_.erase(id);
  return sent;
}

Result<MediaArtwork> MprisMediaSessions::read_artwork(const MediaSessionId& id, uint64_t byte_limit) {
  auto meta = player_property(id, "Metadata");
  if (!meta.ok()) return Error{meta.error()};
  VariantPtr art(g_variant_lookup_value(meta.value().get(), "mpris:artUrl", nullptr));
  std::optional<std::string> url = string_of(art.get());
  if (!url || url->empty()) return Error{"no artwork"};

  MediaArtwork out;
  if (g_str_has_prefix(url->c_str(), "file://")) {
    // Decodes the URL's escapes, such as %20 for a space, into a newly allocated path, which is
    // freed as soon as the file has been read.
    gchar* path = g_filename_from_uri(url->c_str(), nullptr, nullptr);
    if (!path) return Error{"bad file URL"};
    Result<std::vector<uint8_t>> bytes = read_regular_file_limited(path, byte_limit);
    g_free(path);
    if (!bytes.ok()) return Error{bytes.error()};
    out.bytes = std::move(bytes.value());
  } else if (g_str_has_prefix(url->c_str(), "https://") || g_str_has_prefix(url->c_str(), "http://")) {
    HttpRequest request;
    request.url = *url;
    request.body_limit = byte_limit;
    Result<HttpResponse> response = http_.get(request);
    if (!response.ok()) return Error{response.error()};
    out.bytes.assign(response.value().body.begin(), response.value().body.end());
    out.exceeded = response.value().body_exceeded;
  } else {
    return Error{"artwork URL of an unknown kind"};
  }
  // Applies to both sources: with a limit of 1000, a body of 1200 bytes is cut to 1000 and marked
  // as exceeded, while one of exactly 1000 passes unchanged.
  if (out.bytes.size() > byte_limit) {
    out.bytes.resize(byte_limit);
    out.exceeded = true;
  }
  return out;
}

}  // namespace zarvel
