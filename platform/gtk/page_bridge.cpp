// Page to host: invokes arrive through the "zarvel" script-message handler
// with reply; the reply may come from any thread and is carried back to the
// event loop. The test seam adds its script and the "zarvelTest" handler.
//
// Only the program's own page may command the host. The handler lives in a
// private script world whose one script is injected only into top-level
// documents of the program's origin, so iframes and other documents never
// see it; it still answers only while the view's main frame holds the
// program's page.
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/invoke_timing.h"
#include "platform/memory.h"
#include "platform/page_scripts.h"

namespace zarvel {
namespace {

// Replies from this size on leave enough behind in the allocator to be
// worth a trim once handed over.
constexpr size_t kLargeReplyBytes = size_t(1) << 20;

// Gives the allocator's unused memory back once the loop has nothing more
// urgent to do, so after the last reply of a burst, not after each. The
// pool trims when its work ends too, but the replies then still wait in
// the loop's queue. The trim itself walks every pool of the allocator (up
// to tens of milliseconds after a burst): a thread of its own does it.
void release_memory_when_idle() {
  static bool pending = false;  // loop thread only
  if (pending) return;
  pending = true;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        pending = false;
        try {
          std::thread(release_unused_memory).detach();
        } catch (const std::system_error&) {
          // No thread to spare: the next large reply tries again.
        }
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

// When and in which pass of the loop an invoke arrived, while timing is on.
struct InvokeArrival {
  std::string command;
  int64_t pass_started_us = 0;
  int64_t received_us = 0;
};

// Holds the page's pending promise until the one answer comes.
class ScriptReplyResolver : public InvokeResolver {
 public:
  ScriptReplyResolver(GtkApp* app, WebKitScriptMessageReply* reply, JSCContext* context)
      : app_(app), reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~ScriptReplyResolver() override {
    // Never answered (the handler dropped it): release on the loop thread.
    if (!reply_) return;
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    (void)app_->run_on_event_loop([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  void resolve_json(std::string json_text) override { answer(invoke_reply_text(true, std::move(json_text))); }
  void reject_json(std::string json_text) override { answer(invoke_reply_text(false, std::move(json_text))); }

  // Loop thread, before the invoke is handled.
  void time_arrival(InvokeArrival arrival) { arrival_ = std::move(arrival); }

 private:
  void answer(std::string text) {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    reply_ = nullptr;
    context_ = nullptr;
    if (!reply) return;
    (void)app_->run_on_event_loop([reply, context, text = std::move(text), arrival = std::move(arrival_)]() mutable {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      const bool large = text.size() >= kLargeReplyBytes;
      // The page's copy exists now: ours goes at once, not with the whole
      // batch of replies the loop is handing over.
      std::string().swap(text);
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
      if (large) release_memory_when_idle();
      if (arrival.received_us) {
        record_invoke_timing(arrival.command, arrival.pass_started_us, arrival.received_us, invoke_timing_now_us());
      }
    });
  }

  GtkApp* app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  InvokeArrival arrival_;
};

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self) {
  const int64_t received_us = invoke_timing_on() ? invoke_timing_now_us() : 0;
  auto* app = static_cast<GtkApp*>(self);
  auto resolver = std::make_shared<ScriptReplyResolver>(app, reply, jsc_value_get_context(message));
  AppHandlePtr handle = app->shared_from_this();
  if (!app->web_view() || !view_shows_program_page(app->web_view())) {
    Invoke(std::string(), Json::object(), resolver, handle).reject("invoke refused: not the program's own page");
    return TRUE;
  }
  gchar* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  Result<InvokeMessage> parsed = parse_invoke_message(text ? text : "");
  g_free(text);
  if (!parsed.ok()) {
    Invoke(std::string(), Json::object(), resolver, handle).reject(parsed.error());
    return TRUE;
  }
  if (received_us) resolver->time_arrival({parsed.value().command, loop_pass_started_us(), received_us});
  Invoke invoke(parsed.value().command, std::move(parsed.value().args), resolver, handle);
  const auto& handler = app->definition().command_handler;
  bool handled = handler && handler(invoke);
  if (!handled) invoke.reject(command_not_found_error(parsed.value().command));
  return TRUE;
}

// The plain (no reply) message signal of this API version carries a
// WebKitJavascriptResult, unlike the one with reply.
void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  const std::string& path = app->definition().test_report_path;
  if (path.empty()) return;
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fprintf(f, "%s\n", text ? text : "");
    std::fclose(f);
  }
  g_free(text);
}

// Injected only into top-level documents of the program's origin; `world`
// null for the page's own world.
WebKitUserScript* program_page_script(const std::string& source, const char* world) {
  static const std::string pattern = std::string(kAssetOrigin) + "*";
  const gchar* const allow[] = {pattern.c_str(), nullptr};
  if (!world) {
    return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  }
  return webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr);
}

void add_script(WebKitUserContentManager* content, WebKitUserScript* script) {
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

WebKitUserContentManager* create_page_bridge(GtkApp* app) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const AppDefinition& def = app->definition();
  if (def.with_global_api_object) {
    add_script(content, program_page_script(bridge_user_script(), nullptr));
    add_script(content, program_page_script(bridge_channel_script(), kBridgeWorldName));
  }
  g_signal_connect(content, "script-message-with-reply-received::zarvel", G_CALLBACK(on_invoke), app);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandlerName,
                                                                          kBridgeWorldName);

  if (!def.test_script.empty()) {
    // Every document and frame, whatever its origin: the tests watch what
    // such documents can and cannot do.
    add_script(content, webkit_user_script_new(def.test_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    g_signal_connect(content, "script-message-received::zarvelTest", G_CALLBACK(on_test_message), app);
    webkit_user_content_manager_register_script_message_handler(content, kTestHandlerName);
  }
  return content;
}

}  // namespace zarvel
