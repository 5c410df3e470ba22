#include "platform/gtk/page_zoom_attribute.h"

#include <string>

namespace zarvel {
namespace {

// In a world of its own, so that nothing of the page's scripts is touched;
// the attribute is the document's, shared by every world.
constexpr const char* kWorld = "zarvel-page-zoom";
constexpr const char* kScriptKey = "zarvel-page-zoom-script";

}  // namespace

void tell_page_zoom(WebKitWebView* view, double zoom) {
  // Written the same in every locale (printf's decimal point is the locale's).
  char number[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_dtostr(number, sizeof number, zoom);
  const std::string script =
      std::string("document.documentElement.setAttribute('data-page-zoom', '") + number + "');";

  // For the documents to come (a reload, a new web process): at their start.
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (auto* old = static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(view), kScriptKey))) {
    webkit_user_content_manager_remove_script(content, old);
  }
  WebKitUserScript* next = webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld,
                                                            nullptr, nullptr);
  webkit_user_content_manager_add_script(content, next);
  g_object_set_data_full(G_OBJECT(view), kScriptKey, next,
                         [](gpointer data) { webkit_user_script_unref(static_cast<WebKitUserScript*>(data)); });

  // And for the one shown now.
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zarvel
