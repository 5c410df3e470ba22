#include "platform/page_scripts.h"

#include "platform/json.h"
#include "platform/utf8.h"

namespace zarvel {

const std::string& bridge_user_script() {
  // Calls cross to the private world as document events whose detail is
  // text: "<call id>:<message>" out, "<call id>:<reply>" back. The reply's
  // first letter says resolve ("o") or reject ("e"), the rest is the JSON
  // value. Listeners are called in the order they were added; one that
  // throws does not stop the others.
  static const std::string script = R"JS((() => {
  'use strict';
  if (window.__ZARVEL__) return;
  const doc = document;
  const dispatch = doc.dispatchEvent.bind(doc);
  const Event = CustomEvent;
  const calls = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextId = 1;
  doc.addEventListener('zarvel-bridge-reply', (e) => {
    const text = String(e.detail);
    const colon = text.indexOf(':');
    const id = Number(text.slice(0, colon));
    const call = calls.get(id);
    if (!call) return;
    calls.delete(id);
    let value;
    try { value = JSON.parse(text.slice(colon + 2)); } catch (err) { call.reject(String(err && err.message || err)); return; }
    if (text[colon + 1] === 'o') call.resolve(value); else call.reject(value);
  });
  function invoke(cmd, args) {
    let body;
    try {
      body = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e && e.message || e));
    }
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      calls.set(id, { resolve, reject });
      dispatch(new Event('zarvel-bridge-call', { detail: id + ':' + body }));
    });
  }
  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('handler is not a function');
    const name = String(event);
    const id = nextId++;
    let byId = listeners.get(name);
    if (!byId) { byId = new Map(); listeners.set(name, byId); }
    byId.set(id, handler);
    return Promise.resolve(() => {
      const current = listeners.get(name);
      if (!current) return;
      current.delete(id);
      if (current.size === 0) listeners.delete(name);
    });
  }
  function deliver(event, payload) {
    const byId = listeners.get(event);
    if (!byId) return;
    for (const handler of [...byId.values()]) {
      try { handler({ event, payload }); } catch (e) { console.error(e); }
    }
  }
  window.__ZARVEL__ = { core: { invoke }, event: { listen }, __deliver: deliver };
})();
)JS";
  return script;
}

const std::string& bridge_channel_script() {
  // Runs in the private world, where the message handler lives; an answer
  // that fails on the way comes back as a rejection with its text.
  static const std::string script = R"JS((() => {
  'use strict';
  const channel = window.webkit.messageHandlers.zarvel;
  const doc = document;
  const answer = (id, reply) => doc.dispatchEvent(new CustomEvent('zarvel-bridge-reply', { detail: id + ':' + reply }));
  doc.addEventListener('zarvel-bridge-call', (e) => {
    const text = String(e.detail);
    const colon = text.indexOf(':');
    const id = text.slice(0, colon);
    channel.postMessage(text.slice(colon + 1)).then((reply) => answer(id, String(reply)),
      (err) => answer(id, 'e' + JSON.stringify(String(err && err.message || err))));
  });
})();
)JS";
  return script;
}

Result<std::string> event_delivery_script(const std::string& event, const std::string& payload_json) {
  // Parsed and written again: the page gets exactly one valid JSON value,
  // escaped for script, with its members in their original order.
  OrderedJson payload = OrderedJson::parse(payload_json, nullptr, /*allow_exceptions=*/false);
  if (payload.is_discarded()) return Error{"the event payload is not valid JSON"};
  std::string name_text, payload_text;
  if (!dump_json(OrderedJson(event), &name_text) || !dump_json(payload, &payload_text)) {
    return Error{"the event could not be encoded as JSON"};
  }
  return "window.__ZARVEL__&&window.__ZARVEL__.__deliver(" + name_text + "," + payload_text + ");";
}

std::string invoke_reply_text(bool ok, std::string json_text) {
  json_text.insert(json_text.begin(), ok ? 'o' : 'e');
  return json_text;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of the escape "\uXXXX" starting at `at`, or -1.
int escaped_unit(const std::string& s, size_t at) {
  if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t k = at + 2; k < at + 6; ++k) {
    int d = hex_digit(s[k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// JSON.stringify writes an unpaired UTF-16 surrogate (text cut in the middle
// of an emoji) as its escape, which the JSON reader refuses as a whole. Such
// an escape is read as U+FFFD instead, as browsers do when they encode text.
void replace_lone_surrogate_escapes(std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') continue;
    int unit = escaped_unit(s, i);
    if (unit < 0) {
      ++i;  // any other escape: its second character is never a backslash that starts one
      continue;
    }
    if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(s, i + 6))) {
      i += 11;
      continue;
    }
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) s.replace(i + 2, 4, "fffd");
    i += 5;
  }
}

}  // namespace

Result<InvokeMessage> parse_invoke_message(std::string text) {
  replace_lone_surrogate_escapes(text);
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object() || !j.contains("cmd") || !j["cmd"].is_string()) {
    return Error{"invalid invoke message"};
  }
  InvokeMessage m;
  m.command = j["cmd"].get<std::string>();
  if (j.contains("args")) m.args = std::move(j["args"]);
  if (!m.args.is_object()) m.args = Json::object();
  return m;
}

std::string drag_event_payload(const std::vector<std::string>& paths, PhysicalPosition position) {
  OrderedJson list = OrderedJson::array();
  for (const std::string& p : paths) list.push_back(utf8_lossy(p));
  OrderedJson payload = {{"paths", list}, {"position", {{"x", position.x}, {"y", position.y}}}};
  std::string text;
  if (!dump_json(payload, &text)) return "{\"paths\":[],\"position\":{\"x\":0,\"y\":0}}";
  return text;
}

std::string drag_event_name(DragDropKind kind) {
  switch (kind) {
    case DragDropKind::kEnter: return "zarvel://drag-enter";
    case DragDropKind::kOver: return "zarvel://drag-over";
    case DragDropKind::kDrop: return "zarvel://drag-drop";
    case DragDropKind::kLeave: return "zarvel://drag-leave";
  }
  return "zarvel://drag-leave";
}

}  // namespace zarvel
