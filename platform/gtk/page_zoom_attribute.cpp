#include "platform/gtk/page_zoom_attribute.h"

#include <string>

#include "platform/gtk/document_start_script.h"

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
  set_document_start_script(view, kScriptKey, kWorld, script.c_str());

  // And for the one shown now.
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zarvel
