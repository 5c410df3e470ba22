// The scripts the framework puts into the page: the global API object
// `window.__ZARVEL__` (invoke and listen), the channel that carries its calls
// to the "zarvel" message handler, and the calls that deliver events and
// invoke answers to it.
//
// The message handler lives in a private script world that only the
// program's own top-level page gets: no other frame or document can reach
// it. The page's own world talks to it through document events.
//
// Pure text builders; safe from any thread. JSON goes into script only as
// the JSON library writes it (ASCII-escaped), never spliced from raw text.
#pragma once

#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/json.h"
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* kBridgeHandlerName = "zarvel";
inline constexpr const char* kBridgeWorldName = "zarvel-bridge";
inline constexpr const char* kTestHandlerName = "zarvelTest";

// The user script that defines `window.__ZARVEL__` at document start, in
// the page's own world.
const std::string& bridge_user_script();

// The user script of the private world that hands the page's calls to the
// message handler and its answers back.
const std::string& bridge_channel_script();

// The script that hands one event to the page's listeners. Fails when the
// payload is not valid JSON text (nothing is sent then).
Result<std::string> event_delivery_script(const std::string& event, const std::string& payload_json);

// The reply text for one invoke, read by the bridge: "o" + value JSON for a
// resolved call, "e" + error JSON for a rejected one. Made in the given
// text's own buffer, so a reply of megabytes is not held twice.
std::string invoke_reply_text(bool ok, std::string json_text);

// A parsed page-to-host message {"cmd": text, "args": object}.
struct InvokeMessage {
  std::string command;
  Json args;
};
// An escaped lone UTF-16 surrogate in the text reads as U+FFFD.
Result<InvokeMessage> parse_invoke_message(std::string text);

// The payload of the page events "zarvel://drag-*": {paths, position:{x,y}}
// with the paths made valid UTF-8.
std::string drag_event_payload(const std::vector<std::string>& paths, PhysicalPosition position);

// "zarvel://drag-enter", "zarvel://drag-over", ...
std::string drag_event_name(DragDropKind kind);

}  // namespace zarvel
