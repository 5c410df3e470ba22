// The framework of platform/framework.h on GTK 3 + WebKitGTK 4.1: the
// application handle, the event-loop queue, the window "main" with its web
// view, and the pieces split into their own files (asset scheme, page
// bridge, drag-and-drop, tray).
//
// Internal to platform/gtk/. GTK and WebKit are touched only on the
// event-loop thread; other threads reach it through `post`/`call`.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/framework.h"
#include "platform/settings_settling.h"

namespace zarvel {

struct TrayState;  // tray.cpp
class SettingsGate;

class GtkApp : public AppHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  // Made once GDK has opened the display, before any event is handled;
  // `scale_fixed` is what window_scale_fixed_by_user() said at the start,
  // and `settling` holds the refusals made before GTK started.
  GtkApp(AppDefinition definition, bool scale_fixed, SettingsSettling settling);
  ~GtkApp() override;

  // ---- AppHandle
  std::shared_ptr<Window> get_window(std::string_view label) override;
  Status emit(const std::string& event, const std::string& payload_json) override;
  void exit(int code) override;
  std::optional<RgbaImage> default_window_icon() override;
  Status build_tray(const TraySpec& spec) override;
  Status run_on_event_loop(std::function<void()> fn) override;
  bool on_event_loop_thread() const override;

  // Queues `fn` for the event loop, after everything queued before it.
  void post(std::function<void()> fn);

  // Runs `fn` on the event loop and returns its result: directly on the loop
  // thread (a command body runs there; queuing would deadlock), otherwise
  // queued and waited for.
  template <class F>
  auto call(F fn) -> decltype(fn()) {
    using R = decltype(fn());
    if (on_event_loop_thread()) return fn();
    auto done = std::make_shared<std::promise<R>>();
    std::future<R> result = done->get_future();
    post([done, fn = std::move(fn)]() mutable { done->set_value(fn()); });
    return result.get();
  }

  // Creates the window and its web view, runs setup, then the loop.
  [[noreturn]] void run();

  // Loop thread only.
  const AppDefinition& definition() const { return def_; }
  // Hands `event` to the definition's run-event handler, if it has one.
  void report_run_event(const RunEvent& event);
  WebKitWebView* web_view() const { return view_; }
  // The gate of the desktop's settings, for the whole run.
  SettingsGate& settings_gate() { return *settings_gate_; }
  GtkWidget* toplevel() const { return window_; }
  // The tray icon while one is shown (tray.cpp).
  TrayState*& tray_slot() { return tray_; }
  void begin_exit(int code);

 private:
  static gboolean drain_queue(gpointer self);
  void create_main_window();
  WebKitWebView* create_web_view(const WindowDefinition& def);
  GtkWidget* create_toplevel(const WindowDefinition& def);

  AppDefinition def_;
  std::thread::id loop_thread_;
  std::unique_ptr<SettingsGate> settings_gate_;
  std::optional<RgbaImage> icon_;
  GdkPixbuf* icon_pixbuf_ = nullptr;

  std::mutex queue_mu_;
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::shared_ptr<Window> main_window_;
  TrayState* tray_ = nullptr;
  std::atomic<bool> exiting_{false};  // read by `run_on_event_loop` on any thread
  int exit_code_ = 0;
};

// ---- Pieces in their own files (all called on the loop thread) ----------

// asset_scheme.cpp: the scheme "zarvel" serving the packed front end.
inline constexpr const char* kAssetScheme = "zarvel";
inline constexpr const char* kAssetOrigin = "zarvel://localhost/";
void register_asset_scheme(WebKitWebContext* context, GtkApp* app);

// page_bridge.cpp: the user scripts and message handlers of the page.
WebKitUserContentManager* create_page_bridge(GtkApp* app);

// main_window.cpp: the Window requests of "main", made from `def`, whose
// web view, in `frame` (page_frame.h), is the page's CSS size at the page's
// zoom.
std::shared_ptr<Window> make_main_window(GtkApp* app, GtkWidget* toplevel, GtkWidget* frame,
                                         const WindowDefinition& def);

// navigation_guard.cpp: the view shows only the program's own pages.
void connect_navigation_guard(WebKitWebView* view);
// Whether the view's main frame holds (or is loading) the program's own page.
bool view_shows_program_page(WebKitWebView* view);

// page_recovery.cpp: the page loaded again when its web process ends.
void connect_page_recovery(GtkApp* app, WebKitWebView* view, const std::string& page_url);

// drag_drop.cpp: file drags over the web view.
void connect_drag_drop(GtkApp* app, GtkWidget* view);

// tray.cpp
// Whether a tray host is on the session bus: a bus call of up to 2 s, so it
// runs on the asking thread, before the tray is built on the loop.
Status tray_host_present();
// Shows the icon in place of any shown before, on GLib's shared session
// connection; when that closes, takes the icon down and calls its
// `TraySpec::on_lost`. Fails, leaving nothing behind, when that connection
// is a closed one still held.
Status build_tray_on_loop(GtkApp* app, const TraySpec& spec);
void destroy_tray(TrayState* state);

}  // namespace zarvel
