/*
 * Fetches BlueZ's whole object tree in one call and filters it here, returning one entry per
 * connected device of the wanted transport, in reply order. A matching device without a name still
 * gets an entry, nullopt, so the size of the result counts the matching devices.
 */
#include "platform/linux/bluez_devices.h"

#include <cstring>

#include "platform/linux/dbus_bus.h"

namespace zarvel {

BluezDevices::BluezDevices() : bus_(std::make_unique<DbusBus>(G_BUS_TYPE_SYSTEM)) {}
BluezDevices::~BluezDevices() = default;

Result<std::vector<std::optional<std::string>>> BluezDevices::connected_names(BluetoothTransport transport) {
  auto objects = bus_->call("org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                            "(a{oa{sa{sv}}})");
  if (!objects.ok()) return Error{objects.error()};
  std::vector<std::optional<std::string>> names;
  GVariant* all = g_variant_get_child_value(objects.value().get(), 0);
  VariantPtr own_all(all);
  GVariantIter objects_iter;
  g_variant_iter_init(&objects_iter, all);
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  // The path is borrowed from the reply, but each interfaces dictionary arrives as a new
  // reference, which the next step would overwrite; own_interfaces holds it for one turn.
  while (g_variant_iter_next(&objects_iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    VariantPtr own_interfaces(interfaces);
    VariantPtr device(g_variant_lookup_value(interfaces, "org.bluez.Device1", G_VARIANT_TYPE_VARDICT));
    if (!device) continue;
    gboolean connected = FALSE;
    // A missing or non-boolean Connected counts as not connected.
    if (!g_variant_lookup(device.get(), "Connected", "b", &connected) || !connected) continue;

    VariantPtr device_class(g_variant_lookup_value(device.get(), "Class", nullptr));
    VariantPtr appearance(g_variant_lookup_value(device.get(), "Appearance", nullptr));
    const gchar* address_type = nullptr;
    const bool random = g_variant_lookup(device.get(), "AddressType", "&s", &address_type) && address_type &&
                        strcmp(address_type, "random") == 0;
    const bool classic = device_class != nullptr;
    // With a class and a random address both flags are true, so either transport lists the device.
    const bool low_energy = !classic || appearance != nullptr || random;
    if ((transport == BluetoothTransport::kClassic) ? !classic : !low_energy) continue;

    const gchar* name = nullptr;
    if (g_variant_lookup(device.get(), "Alias", "&s", &name) || g_variant_lookup(device.get(), "Name", "&s", &name)) {
      names.emplace_back(name);
    } else {
      names.emplace_back(std::nullopt);
    }
  }
  return names;
}

}  // namespace zarvel
