// The tray icon as a StatusNotifierItem (libayatana-appindicator3). It needs
// a tray host on the session bus; without one the build fails with a text
// the host logs, and the host retries later. The indicator and its menu
// live on GLib's shared session connection: when that closes (the session
// bus went away, and the tray host with it), the icon is taken down and the
// host told, so that it can build it again.
#include <gio/gio.h>

#include <mutex>
#include <string>

#include "platform/gtk/gtk_app.h"
#include "platform/linux/dbus_bus.h"
#include "platform/linux/shared_session_bus.h"

#ifdef ZARVEL_HAVE_APPINDICATOR
// The library marks itself deprecated in favour of a GLib-only successor
// that Debian 12 does not ship.
#define AYATANA_APPINDICATOR_NO_DEPRECATION_WARNING 1
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace zarvel {

struct TrayState {
  TraySpec spec;
#ifdef ZARVEL_HAVE_APPINDICATOR
  AppIndicator* indicator = nullptr;
#endif
  GtkWidget* menu = nullptr;
  std::string icon_path;
  // The shared connection the indicator was shown on, held with the icon.
  GDBusConnection* bus = nullptr;
  gulong closed_handler = 0;
};

namespace {

// The bus connection of the checks, kept while they answer "no": the retry
// asks every 3 s for three minutes, and a connection made and dropped each
// time costs the connect, the authentication and the greeting on both ends.
// A private one: GLib's shared connection would end the process when the bus
// goes away. The checks run on the thread that asks for the tray (the retry
// runs on its own thread), never waiting on the event loop; the mutex keeps
// two askers from sharing the connection at once.
std::mutex g_tray_check_mu;
GDBusConnection* g_tray_check_bus = nullptr;

void drop_tray_check_bus() {
  if (g_tray_check_bus) g_object_unref(g_tray_check_bus);
  g_tray_check_bus = nullptr;
}

}  // namespace

Status tray_host_present() {
#ifndef ZARVEL_HAVE_APPINDICATOR
  return Error{"this build has no tray support"};
#else
  std::lock_guard<std::mutex> lock(g_tray_check_mu);
  if (g_tray_check_bus && g_dbus_connection_is_closed(g_tray_check_bus)) drop_tray_check_bus();
  if (!g_tray_check_bus) {
    Result<GDBusConnection*> opened = open_private_bus(G_BUS_TYPE_SESSION);
    if (!opened.ok()) return Error{"no session bus: " + opened.error()};
    g_tray_check_bus = opened.value();
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      g_tray_check_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  if (!reply) {
    drop_tray_check_bus();
    std::string text = std::string("cannot ask the session bus for a tray host: ") + (error ? error->message : "");
    if (error) g_error_free(error);
    return Error{text};
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  if (!owned) return Error{"no tray host: nothing owns org.kde.StatusNotifierWatcher on the session bus"};
  drop_tray_check_bus();
  return Status::Ok();
#endif
}

namespace {

#ifdef ZARVEL_HAVE_APPINDICATOR
// The indicator takes its image from a file: the icon goes into the user's
// runtime folder under a name of its own.
std::string write_icon_file(const RgbaImage& icon, const std::string& id) {
  if (icon.width == 0 || icon.height == 0 || icon.pixels.size() != size_t{icon.width} * icon.height * 4) return "";
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                               static_cast<int>(icon.width), static_cast<int>(icon.height),
                                               static_cast<int>(icon.width * 4), nullptr, nullptr);
  gchar* path = g_build_filename(g_get_user_runtime_dir(), (id + "-tray.png").c_str(), nullptr);
  std::string out = gdk_pixbuf_save(pixbuf, path, "png", nullptr, nullptr) ? path : "";
  g_free(path);
  g_object_unref(pixbuf);
  return out;
}

void on_item(GtkMenuItem* item, gpointer data) {
  auto* state = static_cast<TrayState*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "zarvel-id"));
  if (id && state->spec.on_menu) state->spec.on_menu(id);
}

void on_activate(GtkMenuItem*, gpointer data) {
  // The indicator's activate gesture on the panel stands for the left click.
  auto* state = static_cast<TrayState*>(data);
  if (state->spec.on_icon) {
    state->spec.on_icon(TrayIconEvent{TrayIconEventKind::kClick, MouseButton::kLeft, MouseButtonState::kUp});
  }
}

// Loop thread: takes the icon down when it still stands on the connection
// that closed (a rebuilt one stands on another), then tells the host.
void take_down_lost_tray(GtkApp* app, GDBusConnection* closed) {
  TrayState*& slot = app->tray_slot();
  if (!slot || slot->bus != closed) return;
  std::function<void()> on_lost = slot->spec.on_lost;
  destroy_tray(slot);
  slot = nullptr;
  if (on_lost) on_lost();
}

void on_bus_closed(GDBusConnection* bus, gboolean, GError*, gpointer data) {
  // Told on the thread that made the connection, which need not be the
  // event loop's: the icon is taken down there, later.
  auto* app = static_cast<GtkApp*>(data);
  g_object_ref(bus);
  app->post([app, bus] {
    take_down_lost_tray(app, bus);
    g_object_unref(bus);
  });
}
#endif

}  // namespace

Status build_tray_on_loop(GtkApp* app, const TraySpec& spec) {
#ifndef ZARVEL_HAVE_APPINDICATOR
  return Error{"this build has no tray support"};
#else
  // Taken before the indicator takes it: a closed one would leave the icon
  // dead on a bus that is gone, and one made by the indicator would end the
  // process when the bus goes away.
  Result<GDBusConnection*> bus = take_shared_session_bus();
  if (!bus.ok()) return Error{bus.error()};
  auto* state = new TrayState();
  state->spec = spec;
  state->bus = bus.value();
  std::string id = spec.id.empty() ? "zarvel-notch" : spec.id;
  if (spec.icon) state->icon_path = write_icon_file(*spec.icon, id);
  else if (auto icon = app->default_window_icon()) state->icon_path = write_icon_file(*icon, id);

  state->indicator = app_indicator_new(id.c_str(), state->icon_path.empty() ? "application-x-executable"
                                                                           : state->icon_path.c_str(),
                                       APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(state->indicator, spec.tooltip.c_str());
  GtkWidget* menu = gtk_menu_new();
  for (const TrayMenuEntry& e : spec.menu) {
    GtkWidget* item = e.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(e.label.c_str());
    if (!e.separator) {
      g_object_set_data_full(G_OBJECT(item), "zarvel-id", g_strdup(e.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(on_item), state);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // A hidden item receives the panel's activate gesture.
  GtkWidget* activate = gtk_menu_item_new_with_label(spec.tooltip.c_str());
  g_signal_connect(activate, "activate", G_CALLBACK(on_activate), state);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), activate);
  gtk_widget_show_all(menu);
  gtk_widget_hide(activate);
  app_indicator_set_menu(state->indicator, GTK_MENU(menu));
  app_indicator_set_secondary_activate_target(state->indicator, activate);
  app_indicator_set_status(state->indicator, APP_INDICATOR_STATUS_ACTIVE);
  state->menu = GTK_WIDGET(g_object_ref(menu));
  state->closed_handler = g_signal_connect(state->bus, "closed", G_CALLBACK(on_bus_closed), app);

  TrayState*& slot = app->tray_slot();
  if (slot) destroy_tray(slot);
  slot = state;
  return Status::Ok();
#endif
}

void destroy_tray(TrayState* state) {
  if (!state) return;
#ifdef ZARVEL_HAVE_APPINDICATOR
  if (state->indicator) {
    app_indicator_set_status(state->indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(state->indicator);
  }
#endif
  // Held until here, so that it is ours to destroy, whatever the indicator
  // did with its own reference.
  if (state->menu) {
    gtk_widget_destroy(state->menu);
    g_object_unref(state->menu);
  }
  if (state->bus) {
    g_signal_handler_disconnect(state->bus, state->closed_handler);
    g_object_unref(state->bus);
  }
  delete state;
}

}  // namespace zarvel
