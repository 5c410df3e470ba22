// The Bluetooth worker: every 6 s it lists the names of the connected
// classic and Low Energy devices, merges them into one sorted list without
// repeats, and sends the cached event "bt" {devices} when the list differs
// from the one before. The first pass always sends, an empty list too.
//
// Threads: `bluetooth_loop` runs on the worker's own thread; a
// `BluetoothWorker` belongs to it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/bluetooth_devices.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/services.h"

namespace zarvel {

// The names of one search, those blank after trimming dropped; a failed
// search gives none.
std::vector<std::string> list_device_names(BluetoothDevices& devices, BluetoothTransport transport);

// Both lists as one, sorted by bytes, each name once.
std::vector<std::string> merge_device_names(std::vector<std::string> classic, std::vector<std::string> low_energy);

struct BluetoothWorker {
  // A list no real one equals, so the first pass always sends.
  std::vector<std::string> last{"__init__"};
};

inline constexpr std::chrono::seconds kBluetoothPollInterval{6};

// One pass, without its sleep.
void bluetooth_pass(BluetoothWorker& worker, BluetoothDevices& devices, const AppHandlePtr& app);

[[noreturn]] void bluetooth_loop(const AppHandlePtr& app, BluetoothDevices& devices, Clock& clock);

// The thread body that setup starts, on `env`'s devices and clock.
[[noreturn]] void bluetooth_loop(const PlatformServices& env, AppHandlePtr app);

}  // namespace zarvel
