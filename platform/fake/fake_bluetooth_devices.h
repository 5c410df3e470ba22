// Bluetooth devices for tests: the answer of each search, or its failure.
//
// Not thread-safe: the test thread drives the worker's pass itself.
#pragma once

#include <map>

#include "platform/bluetooth_devices.h"

namespace zarvel {

class FakeBluetoothDevices : public BluetoothDevices {
 public:
  // A transport without an entry fails its search.
  std::map<BluetoothTransport, std::vector<std::optional<std::string>>> connected;

  Result<std::vector<std::optional<std::string>>> connected_names(BluetoothTransport transport) override {
    auto it = connected.find(transport);
    if (it == connected.end()) return Error{"fake: search failed"};
    return it->second;
  }
};

}  // namespace zarvel
