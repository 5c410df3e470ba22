#include "platform/linux/shared_session_bus.h"

#include "platform/linux/dbus_bus.h"

namespace zarvel {
namespace {

void release_on_close(GDBusConnection* bus, gboolean, GError*, gpointer) {
  // Held no longer: the last holder to let go makes room for a new one.
  g_object_unref(bus);
}

}  // namespace

Result<GDBusConnection*> take_shared_session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return Error{"no session bus: " + take_error_text(error)};
  if (g_dbus_connection_is_closed(bus)) {
    g_object_unref(bus);
    return Error{"the session bus connection this process shares is still the closed one: it is still in use"};
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

void hold_shared_session_bus() {
  Result<GDBusConnection*> bus = take_shared_session_bus();
  if (!bus.ok()) return;
  g_signal_connect(bus.value(), "closed", G_CALLBACK(release_on_close), nullptr);
}

}  // namespace zarvel
