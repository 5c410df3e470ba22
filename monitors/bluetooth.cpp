/*
 * Polls both Bluetooth transports and pushes the merged name list when it differs from the one
 * sent last. bluetooth_pass does the searches, the merge, the comparison and the send; the loop
 * repeats it with a sleep after each pass. The only state kept between passes is worker.last.
 */
#include "monitors/bluetooth.h"

#include <algorithm>

#include "core/event_cache.h"
#include "platform/json.h"
#include "platform/services.h"
#include "platform/utf8.h"

namespace zarvel {

std::vector<std::string> list_device_names(BluetoothDevices& devices, BluetoothTransport transport) {
  std::vector<std::string> names;
  auto found = devices.connected_names(transport);
  // A failed search looks like one that found nothing, so the other transport's names still go
  // out.
  if (!found.ok()) return names;
  for (const std::optional<std::string>& name : found.value()) {
    if (name && !trim_unicode_white_space(*name).empty()) names.push_back(*name);  // kept untrimmed
  }
  return names;
}

std::vector<std::string> merge_device_names(std::vector<std::string> classic, std::vector<std::string> low_energy) {
  classic.insert(classic.end(), low_energy.begin(), low_energy.end());
  // std::string compares bytes, so "Z..." sorts before "a...".
  std::stable_sort(classic.begin(), classic.end());
  // std::unique drops only neighbouring repeats, so it needs the sort above.
  classic.erase(std::unique(classic.begin(), classic.end()), classic.end());
  return classic;
}

void bluetooth_pass(BluetoothWorker& worker, BluetoothDevices& devices, const AppHandlePtr& app) {
  std::vector<std::string> now = merge_device_names(list_device_names(devices, BluetoothTransport::kClassic),
                                                    list_device_names(devices, BluetoothTransport::kLowEnergy));
  // This comparison depends on order; the sorted merge keeps a mere change in search order from
  // causing an event.
  if (now == worker.last) return;
  Json names = Json::array();
  for (const std::string& name : now) names.push_back(utf8_lossy(name));
  emit_cached(app, "bt", Json{{"devices", names}});
  worker.last = std::move(now);
}

void bluetooth_loop(const AppHandlePtr& app, BluetoothDevices& devices, Clock& clock) {
  BluetoothWorker worker;
  for (;;) {
    bluetooth_pass(worker, devices, app);
    clock.sleep(kBluetoothPollInterval);
  }
}

void bluetooth_loop(const PlatformServices& env, AppHandlePtr app) { bluetooth_loop(app, *env.bluetooth, *env.clock); }

}  // namespace zarvel
