/*
 * Runs a script in the page that ends only once the viewport has the asked size and further frames
 * have begun, and turns its end into one call of the caller's function, carried through WebKit as
 * a heap copy.
 */
#include "platform/gtk/page_drawn.h"

namespace zarvel {
namespace {

// In a world of its own, so that nothing of the page's scripts is touched.
constexpr const char* kWorld = "zarvel-page-drawn";

// The body of an async function with width and height as its arguments. The slack lets a
// fractional size match: an innerWidth of 333 fits a width of 333.3.
constexpr const char* kDrawnAtSize = R"(
await new Promise((done) => {
  const fits = () => Math.abs(innerWidth - width) <= 1 && Math.abs(innerHeight - height) <= 1;
  if (fits()) return done();
  const check = () => {
    if (!fits()) return;
    removeEventListener("resize", check);
    done();
  };
  addEventListener("resize", check);
});
for (let i = 0; i < 3; i++) await new Promise((next) => requestAnimationFrame(next));
return true;
)";

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<std::function<void()>*>(data);
  // Null when the call failed; `done` runs either way.
  if (JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  (*done)();
  delete done;
}

}  // namespace

void when_page_drawn_at(WebKitWebView* view, double css_width, double css_height, std::function<void()> done) {
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "width", "d", css_width);
  g_variant_dict_insert(&args, "height", "d", css_height);
  webkit_web_view_call_async_javascript_function(view, kDrawnAtSize, -1, g_variant_dict_end(&args), kWorld, nullptr,
                                                  nullptr, on_answer, new std::function<void()>(std::move(done)));
}

}  // namespace zarvel
