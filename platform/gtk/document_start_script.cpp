/*
 * Installs, replaces or removes a user script on a web view, using the view's own object data as
 * the record of which script stands under a key.
 */
#include "platform/gtk/document_start_script.h"

namespace zarvel {

void set_document_start_script(WebKitWebView* view, const char* key, const char* world, const char* source) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (auto* old = static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(view), key))) {
    webkit_user_content_manager_remove_script(content, old);
    // Clearing the entry drops the view's reference, so it comes after the removal that still uses
    // the script.
    g_object_set_data(G_OBJECT(view), key, nullptr);
  }
  if (!source) return;
  WebKitUserScript* script = webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                              nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The creation reference passes to the view, which releases it on replacement or destruction.
  g_object_set_data_full(G_OBJECT(view), key, script,
                         [](gpointer data) { webkit_user_script_unref(static_cast<WebKitUserScript*>(data)); });
}

}  // namespace zarvel
