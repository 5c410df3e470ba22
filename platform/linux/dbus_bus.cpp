/*
 * Keeps one bus connection and runs blocking calls over it. call() first asks connection(), which
 * hands back conn_ or replaces it once closed, and get_property() goes through call(). GLib
 * failures come back as an Error with the text that take_error_text() copies out before freeing
 * the GError. The object owns conn_, so callers must not unref the pointer they get.
 */
#include "platform/linux/dbus_bus.h"

namespace zarvel {

std::string take_error_text(GError* error) {
  if (!error) return "unknown D-Bus error";
  std::string text = error->message ? error->message : "unknown D-Bus error";
  g_error_free(error);
  return text;
}

Result<GDBusConnection*> open_private_bus(GBusType type) {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, &error);
  if (!address) return Error{take_error_text(error)};
  GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!conn) return Error{take_error_text(error)};
  return conn;
}

DbusBus::~DbusBus() {
  if (conn_) g_object_unref(conn_);
}

Result<GDBusConnection*> DbusBus::connection() {
  std::lock_guard<std::mutex> lock(mu_);
  // A closed GDBus connection can't be reopened, so it is dropped and cleared first; if opening
  // then fails, conn_ stays null and the next call tries again.
  if (conn_ && g_dbus_connection_is_closed(conn_)) {
    g_object_unref(conn_);
    conn_ = nullptr;
  }
  if (!conn_) {
    Result<GDBusConnection*> opened = open_private_bus(type_);
    if (!opened.ok()) return opened;
    conn_ = opened.value();
  }
  return conn_;
}

Result<VariantPtr> DbusBus::call(const char* dest, const char* path, const char* iface, const char* method,
                                 GVariant* params, const char* reply_type) {
  Result<GDBusConnection*> conn = connection();
  if (!conn.ok()) {
    // No call is made that would consume params, so a floating value is sunk and released here
    // instead of leaking.
    if (params) g_variant_unref(g_variant_ref_sink(params));
    return Error{conn.error()};
  }
  GError* error = nullptr;
  // With NO_AUTO_START a call to a service that isn't running fails instead of launching it.
  GVariant* reply = g_dbus_connection_call_sync(
      conn.value(), dest, path, iface, method, params, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kDbusCallTimeoutMs, nullptr, &error);
  if (!reply) return Error{take_error_text(error)};
  return VariantPtr(reply);
}

Result<VariantPtr> DbusBus::get_property(const char* dest, const char* path, const char* iface,
                                         const char* name) {
  Result<VariantPtr> reply = call(dest, path, "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", iface, name), "(v)");
  if (!reply.ok()) return reply;
  GVariant* inner = nullptr;
  // Unpacking "v" gives a new reference, so the inner value outlives the reply.
  g_variant_get(reply.value().get(), "(v)", &inner);
  return VariantPtr(inner);
}

}  // namespace zarvel
