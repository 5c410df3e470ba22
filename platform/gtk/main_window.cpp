// The Window requests of "main". GTK speaks logical pixels, the framework
// physical ones: positions and sizes are converted by the window's scale.
// The page is zoomed by the desktop's font resolution (WebKit's own doing),
// so the window is made that much larger than the page's CSS size, and the
// page's input island is scaled by the same zoom; both follow the
// resolution when the desktop changes it, the window around its centre and
// out of sight behind a picture of itself until the page is drawn anew.
//
// The window's place, size, scale and native handle are kept once read,
// until GTK reports a change that could alter them: the pointer poller asks
// for them twice a second and the system sampler every second, and an
// answer that stands then costs neither a trip through the event loop nor
// the X round trips of reading the frame.
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gtk/exact_place.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/page_frame.h"
#include "platform/gtk/page_zoom_attribute.h"
#include "platform/gtk/settings_gate.h"
#include "platform/gtk/window_lift.h"
#include "platform/gtk/window_zoom_change.h"
#include "platform/linux/x11_monitors.h"
#include "platform/monitor_area.h"
#include "platform/page_zoom.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// A monitor's area in device px, found once for each of its logical areas
// and scales (the window is placed every few seconds; RandR is a round trip).
struct DeviceArea {
  MonitorArea logical;
  int scale;
  MonitorArea area;
};

MonitorArea device_area(GdkMonitor* monitor, const MonitorArea& logical, int scale) {
  const MonitorArea scaled{logical.x * scale, logical.y * scale, logical.width * scale, logical.height * scale};
  GdkDisplay* display = gdk_monitor_get_display(monitor);
  if (scale == 1 || !GDK_IS_X11_DISPLAY(display)) return scaled;
  auto* known = static_cast<DeviceArea*>(g_object_get_data(G_OBJECT(monitor), "zarvel-device-area"));
  if (known && known->logical == logical && known->scale == scale) return known->area;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const MonitorArea area = area_in_device_px(monitor_areas(x, DefaultScreen(x)), logical, scale).value_or(scaled);
  g_object_set_data_full(G_OBJECT(monitor), "zarvel-device-area", new DeviceArea{logical, scale, area},
                         [](gpointer data) { delete static_cast<DeviceArea*>(data); });
  return area;
}

MonitorInfo describe_monitor(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const MonitorArea area = device_area(monitor, {g.x, g.y, g.width, g.height}, scale);
  MonitorInfo m;
  const char* model = gdk_monitor_get_model(monitor);
  m.name = model ? model : "";
  m.position = {area.x, area.y};
  m.size = {static_cast<uint32_t>(area.width), static_cast<uint32_t>(area.height)};
  m.scale_factor = scale;
  m.primary = gdk_monitor_is_primary(monitor);
  return m;
}

// Written on the event-loop thread only (a value is stored by the request
// that read it, there, so a change reported after it always wins); read
// from any thread.
struct KeptGeometry {
  std::mutex mu;
  std::optional<PhysicalPosition> position;
  std::optional<PhysicalSize> size;
  std::optional<double> scale;
  std::optional<NativeWindowId> handle;

  template <class T>
  std::optional<T> get(std::optional<T> KeptGeometry::*field) {
    std::lock_guard<std::mutex> lock(mu);
    return this->*field;
  }
  template <class T>
  void put(std::optional<T> KeptGeometry::*field, T value) {
    std::lock_guard<std::mutex> lock(mu);
    this->*field = value;
  }
  void forget_place() {
    std::lock_guard<std::mutex> lock(mu);
    position.reset();
    size.reset();
    scale.reset();
  }
  void forget_handle() {
    std::lock_guard<std::mutex> lock(mu);
    handle.reset();
  }
};

using KeptGeometryPtr = std::shared_ptr<KeptGeometry>;

KeptGeometry& kept_of(gpointer data) { return **static_cast<KeptGeometryPtr*>(data); }

gboolean forget_place_on_event(GtkWidget*, GdkEvent*, gpointer data) {
  kept_of(data).forget_place();
  return FALSE;
}

gboolean forget_place_on_frame_extents(GtkWidget*, GdkEventProperty* event, gpointer data) {
  if (event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) kept_of(data).forget_place();
  return FALSE;
}

void forget_place_on_scale(GObject*, GParamSpec*, gpointer data) { kept_of(data).forget_place(); }

void forget_handle_on_unrealize(GtkWidget*, gpointer data) { kept_of(data).forget_handle(); }

// Each handler holds the kept geometry alive for as long as it is connected.
template <class Handler>
void connect_forget(GtkWidget* toplevel, const char* signal, Handler handler, const KeptGeometryPtr& kept) {
  g_signal_connect_data(toplevel, signal, G_CALLBACK(handler), new KeptGeometryPtr(kept),
                        [](gpointer data, GClosure*) { delete static_cast<KeptGeometryPtr*>(data); },
                        GConnectFlags(0));
}

// No waiting for the compositor's "frame drawn" after each frame: the page
// paints a few steps a second, so there is no pace to keep, and GDK asks
// the X server whether the window manager supports that handshake at the
// end of every frame wherever none runs (it remembers only a present one),
// a round trip per step of the equaliser.
void skip_frame_sync(GtkWidget* toplevel, gpointer) {
  gdk_x11_window_set_frame_sync_enabled(gtk_widget_get_window(toplevel), FALSE);
}

// The monitor the window is on, in GTK's px; before the window is made,
// the primary one, where it starts.
Extent monitor_extent(GtkWidget* toplevel) {
  GdkDisplay* display = gtk_widget_get_display(toplevel);
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  GdkMonitor* monitor = gw ? gdk_display_get_monitor_at_window(display, gw) : gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return Extent{};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return Extent{double(geometry.width), double(geometry.height)};
}

class GtkMainWindow : public Window {
 public:
  GtkMainWindow(GtkApp* app, GtkWidget* toplevel, GtkWidget* frame, const WindowDefinition& def)
      : app_(app),
        win_(toplevel),
        frame_(frame),
        css_width_(def.width),
        css_height_(def.height),
        lift_(toplevel, def.always_on_top, def.all_workspaces) {
    for (const char* signal : {"configure-event", "map-event", "unmap-event", "window-state-event"}) {
      connect_forget(win_, signal, forget_place_on_event, kept_);
    }
    connect_forget(win_, "property-notify-event", forget_place_on_frame_extents, kept_);
    connect_forget(win_, "notify::scale-factor", forget_place_on_scale, kept_);
    connect_forget(win_, "unrealize", forget_handle_on_unrealize, kept_);
    g_signal_connect(win_, "realize", G_CALLBACK(skip_frame_sync), nullptr);
    if (gtk_widget_get_realized(win_)) skip_frame_sync(win_, nullptr);
    view_ = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(frame_)));
    zoom_change_ = std::make_shared<WindowZoomChange>(
        win_, frame_, view_, [app] { app->report_run_event(RunEvent{.kind = RunEventKind::kScaleChangeCutShort}); });
    const double resolution = screen_resolution();
    zoom_ = zoom_for(resolution);
    tell_page_zoom(view_, zoom_);
    webkit_web_view_set_zoom_level(view_, webkit_zoom_level(zoom_, resolution));
    scale_ = gtk_widget_get_scale_factor(win_);
    // A window that cannot be resized takes its size from its content.
    page_frame_set_size(frame_, window_length(css_width_, zoom_), window_length(css_height_, zoom_));
    // GTK sets the screen's resolution anew whenever the desktop announces
    // another font DPI, and WebKit zooms the page by it then; GDK scales the
    // window itself when the program applies another window scale
    // (applied_settings.h); a monitor's size bounds the zoom.
    GdkScreen* screen = gtk_widget_get_screen(win_);
    screen_handlers_ = {g_signal_connect(screen, "notify::resolution", G_CALLBACK(on_notify), this),
                        g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), this)};
    scale_handler_ = g_signal_connect(win_, "notify::scale-factor", G_CALLBACK(on_notify), this);
    app->settings_gate().cover_scales_with(zoom_change_);
  }

  ~GtkMainWindow() override {
    for (gulong handler : screen_handlers_) g_signal_handler_disconnect(gtk_widget_get_screen(win_), handler);
    g_signal_handler_disconnect(win_, scale_handler_);
  }

  std::string label() const override { return "main"; }

  Status show() override {
    return app_->call([this] {
      kept_->forget_place();
      gtk_widget_show(win_);
      return Status::Ok();
    });
  }

  Status hide() override {
    return app_->call([this] {
      kept_->forget_place();
      zoom_change_->cancel();
      gtk_widget_hide(win_);
      return Status::Ok();
    });
  }

  Status set_focus() override {
    return app_->call([this] {
      // The page takes the keys once the window is active.
      if (WebKitWebView* view = app_->web_view()) gtk_widget_grab_focus(GTK_WIDGET(view));
      // Asked with the server's time, which is after the key press that
      // asked: a window manager that keeps windows from stealing the focus
      // sees a request newer than anything the user did elsewhere.
      // Out of the window manager's stacking, no window manager activates
      // it: it takes the keys itself.
      if (lift_.outside_window_manager()) {
        lift_.focus();
        return Status::Ok();
      }
      GdkWindow* gw = gtk_widget_get_window(win_);
      guint32 now = gw && GDK_IS_X11_WINDOW(gw) ? gdk_x11_get_server_time(gw) : GDK_CURRENT_TIME;
      gtk_window_present_with_time(GTK_WINDOW(win_), now);
      return Status::Ok();
    });
  }

  Status set_ignore_cursor_events(bool ignore) override {
    return app_->call([this, ignore] {
      ignoring_ = ignore;
      apply_input_shape();
      return Status::Ok();
    });
  }

  Status set_input_island(std::optional<PageRect> rect) override {
    return app_->call([this, rect] {
      island_ = rect;
      if (ignoring_) apply_input_shape();
      return Status::Ok();
    });
  }

  Status set_always_on_top(bool on) override {
    return app_->call([this, on] {
      gtk_window_set_keep_above(GTK_WINDOW(win_), on);
      lift_.keep_above(on);
      return Status::Ok();
    });
  }

  Status set_over_full_screen(bool over) override {
    return app_->call([this, over] {
      lift_.set(over);
      return Status::Ok();
    });
  }

  Result<PhysicalPosition> outer_position() override {
    if (auto kept = kept_->get(&KeptGeometry::position)) return *kept;
    return app_->call([this]() -> Result<PhysicalPosition> {
      std::optional<PhysicalPosition> exact;
      if (gtk_widget_get_visible(win_)) exact = exact_frame_origin(win_);
      PhysicalPosition position;
      if (exact) {
        position = *exact;
      } else {
        int scale = gtk_widget_get_scale_factor(win_), x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(win_), &x, &y);
        position = PhysicalPosition{x * scale, y * scale};
      }
      kept_->put(&KeptGeometry::position, position);
      return position;
    });
  }

  Result<PhysicalSize> outer_size() override {
    if (auto kept = kept_->get(&KeptGeometry::size)) return *kept;
    return app_->call([this]() -> Result<PhysicalSize> {
      int scale = gtk_widget_get_scale_factor(win_);
      int w = 0, h = 0;
      gtk_window_get_size(GTK_WINDOW(win_), &w, &h);
      PhysicalSize size{static_cast<uint32_t>(w * scale), static_cast<uint32_t>(h * scale)};
      kept_->put(&KeptGeometry::size, size);
      return size;
    });
  }

  Status set_outer_position(PhysicalPosition p) override {
    return app_->call([this, p] {
      kept_->forget_place();
      int scale = gtk_widget_get_scale_factor(win_);
      gtk_window_move(GTK_WINDOW(win_), static_cast<int>(std::floor(double(p.x) / scale)),
                      static_cast<int>(std::floor(double(p.y) / scale)));
      move_between_logical_px_after_gtk(win_, p);
      return Status::Ok();
    });
  }

  Result<double> scale_factor() override {
    if (auto kept = kept_->get(&KeptGeometry::scale)) return *kept;
    return app_->call([this]() -> Result<double> {
      double scale = gtk_widget_get_scale_factor(win_) * zoom_;
      kept_->put(&KeptGeometry::scale, scale);
      return scale;
    });
  }

  Result<std::optional<MonitorInfo>> current_monitor() override {
    return app_->call([this]() -> Result<std::optional<MonitorInfo>> {
      GdkWindow* gw = gtk_widget_get_window(win_);
      if (!gw) return Error{"the window is not realized"};
      GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(win_), gw);
      if (!m) return std::optional<MonitorInfo>();
      return std::optional<MonitorInfo>(describe_monitor(m));
    });
  }

  Result<std::optional<MonitorInfo>> primary_monitor() override {
    return app_->call([this]() -> Result<std::optional<MonitorInfo>> {
      GdkDisplay* d = gtk_widget_get_display(win_);
      GdkMonitor* m = gdk_display_get_primary_monitor(d);
      // Many X servers name no primary output; the first one stands in.
      if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
      if (!m) return std::optional<MonitorInfo>();
      return std::optional<MonitorInfo>(describe_monitor(m));
    });
  }

  Result<NativeWindowId> native_handle() override {
    if (auto kept = kept_->get(&KeptGeometry::handle)) return *kept;
    return app_->call([this]() -> Result<NativeWindowId> {
      GdkWindow* gw = gtk_widget_get_window(win_);
      if (!gw || !GDK_IS_X11_WINDOW(gw)) return Error{"the window has no X11 window"};
      NativeWindowId id{gdk_x11_window_get_xid(gw)};
      kept_->put(&KeptGeometry::handle, id);
      return id;
    });
  }

  Status eval(const std::string& script) override {
    return app_->run_on_event_loop([this, script] {
      if (WebKitWebView* view = app_->web_view()) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
      }
    });
  }

 private:
  // Loop thread only. The input shape while ignoring: the island alone (an
  // empty region when there is none); otherwise no shape, the whole window.
  // GTK scales the region for HiDPI itself.
  void apply_input_shape() {
    if (!ignoring_) {
      gtk_widget_input_shape_combine_region(win_, nullptr);
      return;
    }
    cairo_region_t* shape = cairo_region_create();
    if (island_) {
      LogicalRect px = window_rect_of(*island_, zoom_);
      cairo_rectangle_int_t r{px.x, px.y, px.width, px.height};
      cairo_region_union_rectangle(shape, &r);
    }
    gtk_widget_input_shape_combine_region(win_, shape);
    cairo_region_destroy(shape);
  }

  static void on_notify(GObject*, GParamSpec*, gpointer data) { static_cast<GtkMainWindow*>(data)->follow_zoom(); }
  static void on_monitors_changed(GdkScreen*, gpointer data) { static_cast<GtkMainWindow*>(data)->follow_zoom(); }

  double screen_resolution() const { return gdk_screen_get_resolution(gtk_widget_get_screen(win_)); }

  // The zoom for `resolution` on the window's monitor, bounded; WebKit's
  // level is set to give it (webkit_zoom_level).
  double zoom_for(double resolution) const {
    return bounded_page_zoom(resolution, Extent{css_width_, css_height_}, monitor_extent(win_));
  }

  // Loop thread only.
  void follow_zoom() {
    const double resolution = screen_resolution();
    const double zoom = zoom_for(resolution);
    const int scale = gtk_widget_get_scale_factor(win_);
    if (zoom != zoom_ || scale != scale_) {
      if (zoom != zoom_) tell_page_zoom(view_, zoom);
      zoom_ = zoom;
      scale_ = scale;
      kept_->forget_place();
      apply_input_shape();
      // Before WebKit has the new zoom: the page holds its transitions first.
      zoom_change_->begin(window_length(css_width_, zoom_), window_length(css_height_, zoom_));
    }
    webkit_web_view_set_zoom_level(view_, webkit_zoom_level(zoom, resolution));
  }

  GtkApp* app_;
  GtkWidget* win_;
  GtkWidget* frame_;
  const double css_width_;
  const double css_height_;
  WebKitWebView* view_;
  double zoom_ = 1.0;  // loop thread only, and the next two
  int scale_ = 1;
  std::shared_ptr<WindowZoomChange> zoom_change_;
  std::array<gulong, 2> screen_handlers_{};
  gulong scale_handler_ = 0;
  KeptGeometryPtr kept_ = std::make_shared<KeptGeometry>();
  bool ignoring_ = false;
  std::optional<PageRect> island_;
  WindowLift lift_;
};

}  // namespace

std::shared_ptr<Window> make_main_window(GtkApp* app, GtkWidget* toplevel, GtkWidget* frame,
                                         const WindowDefinition& def) {
  return std::make_shared<GtkMainWindow>(app, toplevel, frame, def);
}

}  // namespace zarvel
