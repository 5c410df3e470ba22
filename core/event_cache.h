// The latest payload of every state-like event, so that a page that loads
// (or reloads) after the workers have emitted still gets the current state:
// `emit_cached` stores and emits, `replay_event_cache` (the body of
// `app_ready`) emits every stored payload again. One-shot events bypass it.
//
// Threads: safe from any thread. One lock covers every store, every replay
// and the emits they make: emit only queues the event, so holding the lock
// across it is cheap, and it keeps a replay from ever delivering a payload
// older than one already delivered after it.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/framework.h"
#include "platform/json_fwd.h"

namespace zarvel {

// The ten cached event names.
inline constexpr const char* kCachedEventNames[] = {
    "env", "cover", "sys", "volume", "brightness", "bt", "media", "media-art", "notif-status", "downloads"};

struct EventCache {
  std::mutex mu;
  // name -> payload as JSON text (objects with their keys sorted).
  std::map<std::string, std::string> payloads;
};

extern EventCache EVENT_CACHE;

// Stores `payload` under `name`, replacing the earlier one, then emits it.
// A payload that cannot be written as JSON (invalid UTF-8) is neither stored
// nor emitted. A failed emit is dropped.
void emit_cached(const AppHandlePtr& app, const std::string& name, const Json& payload);

// Sets the member `field` of the object stored under `name` (of an empty
// object when none is) to `value`, then stores and emits it as `emit_cached`
// does: for a fact learnt later than the rest of its event.
void emit_cached_field(const AppHandlePtr& app, const std::string& name, const std::string& field, const Json& value);

// Emits every stored payload again; nothing when the cache is empty.
void replay_event_cache(const AppHandlePtr& app);

void clear_event_cache_for_testing();

}  // namespace zarvel
