/*
 * Turns a payload into text, keeps that text in one locked map and emits the same text, so a
 * replay repeats exactly what went out live.
 */
#include "core/event_cache.h"

#include "platform/json.h"

namespace zarvel {

EventCache EVENT_CACHE;

void emit_cached(const AppHandlePtr& app, const std::string& name, const Json& payload) {
  std::string text;
  if (!dump_json(payload, &text)) return;
  std::lock_guard<std::mutex> lock(EVENT_CACHE.mu);
  EVENT_CACHE.payloads[name] = text;
  if (app) (void)app->emit(name, text);
}

void emit_cached_field(const AppHandlePtr& app, const std::string& name, const std::string& field, const Json& value) {
  // Held from the read to the emit: two fields set at once would otherwise build on the same old
  // text and lose one.
  std::lock_guard<std::mutex> lock(EVENT_CACHE.mu);
  Json payload = Json::object();
  if (auto it = EVENT_CACHE.payloads.find(name); it != EVENT_CACHE.payloads.end()) {
    // Text that does not parse gives a discarded value, not an exception; like an array or bool it
    // is no object, so a new object replaces it.
    Json stored = Json::parse(it->second, nullptr, /*allow_exceptions=*/false);
    if (stored.is_object()) payload = std::move(stored);
  }
  payload[field] = value;
  std::string text;
  if (!dump_json(payload, &text)) return;
  EVENT_CACHE.payloads[name] = text;
  if (app) (void)app->emit(name, text);
}

void replay_event_cache(const AppHandlePtr& app) {
  std::lock_guard<std::mutex> lock(EVENT_CACHE.mu);
  if (!app) return;
  for (const auto& [name, text] : EVENT_CACHE.payloads) (void)app->emit(name, text);
}

void clear_event_cache_for_testing() {
  std::lock_guard<std::mutex> lock(EVENT_CACHE.mu);
  EVENT_CACHE.payloads.clear();
}

}  // namespace zarvel
