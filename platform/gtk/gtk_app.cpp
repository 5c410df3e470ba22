#include "platform/gtk/gtk_app.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gtk/invoke_timing.h"
#include "platform/gtk/kept_object.h"
#include "platform/gtk/page_frame.h"
#include "platform/gtk/page_zoom_change.h"
#include "platform/gtk/settings_gate.h"
#include "platform/gtk/settings_readable.h"
#include "platform/linux/environment_update.h"
#include "platform/linux/fixed_window_scale.h"
#include "platform/linux/shared_session_bus.h"
#include "platform/linux/start_settings.h"
#include "platform/page_scripts.h"

namespace zarvel {
namespace {

// What the web process's memory is weighed against when it looks for
// pressure (see the context's memory settings).
constexpr guint kWebProcessMemoryLimitMiB = 384;

// Decodes the PNG artwork into a pixbuf and the framework's RGBA form.
GdkPixbuf* decode_icon(const std::string& png, std::optional<RgbaImage>* rgba) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) pixbuf = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);  // a new RGBA copy
  g_object_unref(loader);
  if (!pixbuf) return nullptr;
  RgbaImage img;
  img.width = static_cast<uint32_t>(gdk_pixbuf_get_width(pixbuf));
  img.height = static_cast<uint32_t>(gdk_pixbuf_get_height(pixbuf));
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* px = gdk_pixbuf_read_pixels(pixbuf);
  img.pixels.reserve(size_t{img.width} * img.height * 4);
  for (uint32_t y = 0; y < img.height; ++y) {
    const guchar* row = px + static_cast<size_t>(y) * stride;
    img.pixels.insert(img.pixels.end(), row, row + size_t{img.width} * 4);
  }
  *rgba = std::move(img);
  return pixbuf;
}

// Paints the window's own surface fully transparent; the web view draws on top.
gboolean clear_background(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing the window ends the program, as closing the last window does.
  static_cast<GtkApp*>(self)->begin_exit(0);
  return TRUE;
}

// The page's size in CSS px: the window "main"'s, made at the start.
Extent main_page(const AppDefinition& definition) {
  for (const WindowDefinition& w : definition.windows) {
    if (w.label == "main" && w.create_at_start) return Extent{w.width, w.height};
  }
  return Extent{};
}

class GtkApplicationRunner : public Application {
 public:
  explicit GtkApplicationRunner(std::shared_ptr<GtkApp> app) : app_(std::move(app)) {}
  [[noreturn]] void run() override { app_->run(); }
  AppHandlePtr handle() override { return app_; }

 private:
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

GtkApp::GtkApp(AppDefinition definition, bool scale_fixed, SettingsSettling settling)
    : def_(std::move(definition)), loop_thread_(std::this_thread::get_id()) {
  settings_gate_ = std::make_unique<SettingsGate>(
      gdk_display_get_default(), main_page(def_), scale_fixed, settling,
      [this](SettingsGate::Refusal kind, const RefusalReport& report) {
        RunEvent refused{kind == SettingsGate::Refusal::kUnread ? RunEventKind::kSettingsPassedOver
                                                                : RunEventKind::kSettingsRefused};
        refused.refused_settings = report.why;
        refused.refused_more = report.more;
        report_run_event(refused);
      });
  icon_pixbuf_ = decode_icon(def_.window_icon_png, &icon_);
}

GtkApp::~GtkApp() = default;

std::shared_ptr<Window> GtkApp::get_window(std::string_view label) {
  return call([this, label = std::string(label)]() -> std::shared_ptr<Window> {
    if (main_window_ && main_window_->label() == label) return main_window_;
    return nullptr;
  });
}

Status GtkApp::emit(const std::string& event, const std::string& payload_json) {
  Result<std::string> script = event_delivery_script(event, payload_json);
  if (!script.ok()) return script.status();
  auto deliver = [this, s = std::move(script.value())] {
    // Events are the program's own data (copied text among them): they go
    // only to the program's own page.
    if (view_ && view_shows_program_page(view_)) {
      webkit_web_view_evaluate_javascript(view_, s.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  };
  if (on_event_loop_thread()) {
    deliver();
  } else {
    post(std::move(deliver));
  }
  return Status::Ok();
}

void GtkApp::exit(int code) {
  post([this, code] { begin_exit(code); });
}

void GtkApp::begin_exit(int code) {
  if (exiting_) return;
  exiting_ = true;
  exit_code_ = code;
  report_run_event(RunEvent{.kind = RunEventKind::kExitRequested, .exit_code = code});
  gtk_main_quit();
}

std::optional<RgbaImage> GtkApp::default_window_icon() { return icon_; }

Status GtkApp::build_tray(const TraySpec& spec) {
  Status host = tray_host_present();
  if (!host.ok()) return host;
  return call([this, spec]() { return build_tray_on_loop(this, spec); });
}

Status GtkApp::run_on_event_loop(std::function<void()> fn) {
  if (on_event_loop_thread()) {
    fn();
    return Status::Ok();
  }
  // The loop quits once the exit began: what is queued after it never runs.
  if (exiting_) return Error{"the program is closing"};
  post(std::move(fn));
  return Status::Ok();
}

bool GtkApp::on_event_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

void GtkApp::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queue_mu_);
  queue_.push_back(std::move(fn));
  if (!drain_scheduled_) {
    drain_scheduled_ = true;
    // An idle source, not g_main_context_invoke: that would run at once when
    // called on the loop thread, in the middle of the caller's callback.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkApp::drain_queue, this, nullptr);
  }
}

gboolean GtkApp::drain_queue(gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(app->queue_mu_);
    batch.swap(app->queue_);
    app->drain_scheduled_ = false;
  }
  for (auto& fn : batch) fn();
  return G_SOURCE_REMOVE;
}

GtkWidget* GtkApp::create_toplevel(const WindowDefinition& def) {
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), def.title.c_str());
  if (def.transparent) {
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win));
    if (rgba) gtk_widget_set_visual(win, rgba);
    gtk_widget_set_app_paintable(win, TRUE);
    g_signal_connect(win, "draw", G_CALLBACK(clear_background), nullptr);
  }
  gtk_window_set_decorated(GTK_WINDOW(win), def.decorations);
  gtk_window_set_resizable(GTK_WINDOW(win), def.resizable);
  gtk_window_set_keep_above(GTK_WINDOW(win), def.always_on_top);
  // Kept from here on: GTK asks for it again at every map, after a hide too.
  if (def.all_workspaces) gtk_window_stick(GTK_WINDOW(win));
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(win), def.skip_taskbar);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(win), def.skip_taskbar);
  gtk_window_set_focus_on_map(GTK_WINDOW(win), def.focus);
  gtk_window_set_accept_focus(GTK_WINDOW(win), def.focusable);
  gtk_window_set_deletable(GTK_WINDOW(win), def.closable);
  gtk_window_move(GTK_WINDOW(win), static_cast<int>(def.x), static_cast<int>(def.y));
  if (icon_pixbuf_) gtk_window_set_icon(GTK_WINDOW(win), icon_pixbuf_);
  g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), this);
  return win;
}

WebKitWebView* GtkApp::create_web_view(const WindowDefinition& def) {
  // Persistent website data in a fixed folder named after the identifier:
  // the page's local storage must survive restarts and updates.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), def_.identifier.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), def_.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  // The web process measures its own memory every poll by reading all of
  // /proc/self/smaps, about 17 ms of CPU each time: at WebKit's default of
  // 30 s that is a tenth of the resting page's work. A page that grows is
  // still caught, within five minutes instead of half a minute.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, 300.0);
  // The web process keeps caches of everything it drew (about 0.4 MiB for
  // each change of track, a new cover each time) and gives them back only
  // under memory pressure, which WebKit reckons against a limit of several
  // GiB by default: a page of 100-200 MiB would grow for weeks. Against
  // this limit it lets go of its caches from about 127 MiB (a third of it)
  // and of more from 192 MiB (a half).
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMiB);
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context, this);

  WebKitSettings* settings = webkit_settings_new();
  // Composited: the non-composited path blends each repaint of a transparent
  // view over the previous frame, so whatever shrinks leaves a dark trail.
  // Its layers are painted on the CPU (see build_application), which costs
  // about the memory of the non-composited path.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The page is one local document: no history to keep, no media elements,
  // GL, capture or databases (its storage is local storage, its sound Web
  // Audio). Off, they cost neither memory nor start-up work.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
  if (!def_.test_script.empty()) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  WebKitUserContentManager* content = create_page_bridge(this);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  if (def.transparent) {
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  }
  connect_navigation_guard(WEBKIT_WEB_VIEW(view));
  prepare_page_zoom_changes(WEBKIT_WEB_VIEW(view));
  return WEBKIT_WEB_VIEW(view);
}

void GtkApp::report_run_event(const RunEvent& event) {
  if (def_.run_event_handler) def_.run_event_handler(shared_from_this(), event);
}

void GtkApp::create_main_window() {
  const WindowDefinition* def = nullptr;
  for (const WindowDefinition& w : def_.windows) {
    if (w.label == "main" && w.create_at_start) def = &w;
  }
  if (!def) return;

  // The load goes out before the window is made: it starts the web
  // process, which spends its first 100 ms or so linking its libraries, and
  // the window is made meanwhile. The view still has its size before the
  // page has: it gets it when the window is realized, before the event loop
  // runs and anything reaches the new process.
  view_ = create_web_view(*def);
  std::string url = std::string(kAssetOrigin) + def->url;
  connect_page_recovery(this, view_, url);
  // Its web process reads the desktop's settings as it starts, and one that
  // meets a bad write then ends the program with it: it starts, as a reload
  // does, once they have stood (at once where nothing was refused).
  when_settings_taken(*settings_gate_, [view = kept_object(view_), url] {
    webkit_web_view_load_uri(view.get(), url.c_str());
  });

  GtkWidget* win = create_toplevel(*def);
  GtkWidget* frame = page_frame_new();
  gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(win), frame);
  if (def->drag_drop_enabled) connect_drag_drop(this, GTK_WIDGET(view_));
  window_ = win;
  main_window_ = make_main_window(this, win, frame, *def);
  // Realized but hidden: setup makes it click-through before showing it, so
  // it never swallows clicks at start.
  gtk_widget_realize(win);
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_show(frame);
}

void GtkApp::run() {
  // Timed only with the end-to-end seam on, for the start-up benchmark.
  const char* timing = def_.test_script.empty() ? nullptr : g_getenv("ZARVEL_INVOKE_TIMING");
  if (timing && *timing) (void)start_invoke_timing(timing);
  create_main_window();
  if (def_.setup) (void)def_.setup(shared_from_this());
  report_run_event(RunEvent{.kind = RunEventKind::kReady});
  gtk_main();
  report_run_event(RunEvent{.kind = RunEventKind::kExit, .exit_code = exit_code_});
  if (tray_) destroy_tray(tray_);
  if (window_) gtk_widget_destroy(window_);
  std::fflush(nullptr);
  // Worker threads are never joined: end the process without running static
  // destructors underneath them.
  _exit(exit_code_);
}

void prepare_framework_environment() {
  std::vector<EnvironmentSetting> settings = {
      // Layers painted on the CPU and only composited through GL: painting
      // through GL maps a driver into the web process for about 90 MiB more.
      // Read by the web process when it starts, so set before any is spawned;
      // a value the user set wins.
      {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
      // Where GL is Mesa's software rasterizer, it composites each frame on
      // the compositor's own thread: the window's few small layers need no
      // more, and its default of a thread per core woke every one of them
      // several times a frame, half the web process's wake-ups while a track
      // plays. Only that rasterizer reads it; a value the user set wins.
      {"LP_NUM_THREADS", "0"},
      // The page's script heap is about 5 MiB, and a run of bridge calls
      // makes it collect about ten times a second. A collection shared out
      // over a marker per core paused the page for 2-8 ms while the markers
      // handed the work around, a share of the calls' slow tail; with one
      // marker its pauses stay within about 2 ms. Read by each process's
      // script engine when it starts; a value the user set wins.
      {"JSC_numberOfGCMarkers", "1"},
      // A blurred element painted anew (the aurora at each of its steps, a
      // layer coming in) takes a few buffers of its size, freed as the paint
      // ends: about 3 MiB each for the open panel at window scale 2. Past
      // the C library's thresholds (by default 128 KiB for a buffer to be
      // mapped apart, and twice the largest one freed so far for the free
      // top the heap keeps) each step mapped them, or took back the heap's
      // top, and faulted their pages in and cleared them anew: over a
      // quarter of the program's time with the panel open and a track
      // playing, on some starts and not others. Kept in the heap, they are
      // used again.
      // Read by each process as it starts, so the program's own is as it was
      // given; a value the user set wins.
      {"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=8388608:glibc.malloc.trim_threshold=33554432"},
  };
  // GDK's scale fixed: GDK then applies no scale it reads, and the program
  // applies each one it checked, the one found at the start included
  // (settings_gate.h). The page's web processes, GTK clients of the display
  // too, take it from here as well, and so never meet a scale they cannot
  // take: their device scale is the view's. What the program launches gets
  // the environment it was given.
  if (!window_scale_fixed_by_user()) settings.push_back({"GDK_SCALE", "1", true});
  replace_environment(environment_with(current_environment(), settings));
}

Result<std::unique_ptr<Application>> build_application(AppDefinition definition) {
  // The overlay needs X11 requests (position, keep-above, input shape); on a
  // Wayland session it runs through XWayland.
  gdk_set_allowed_backends("x11");
  const bool scale_fixed = window_scale_fixed_by_user();
  // GDK applies the settings it finds as it opens the display, before any
  // filter of the program's can keep them from it.
  const StartSettings start = wait_for_start_settings(main_page(definition), scale_fixed, definition.start_waits_for_settings);
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Error{std::string("failed to open the display ") + (display && *display ? display : "(DISPLAY is not set)")};
  }
  // Before the web view and the tray take GLib's shared session connection:
  // made by them, it would end the process when the session bus goes away.
  hold_shared_session_bus();
  auto app = std::make_shared<GtkApp>(std::move(definition), scale_fixed, start.settling);
  return std::unique_ptr<Application>(new GtkApplicationRunner(std::move(app)));
}

}  // namespace zarvel
